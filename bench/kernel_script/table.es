n = @N@
entries = {}
for i = 1, n
    entries['key' + i] = i
end
total = 0
for i = 1, n
    total = (total + entries['key' + i]) % 1000003
end
print(total)
