n = @N@
items = []
for i = 1, n
    push(items, i * 2)
end
total = 0
for i = 1, n
    total = (total + items[i]) % 1000003
end
print(total)
