total = 0
for i = 1, @N@
    total = (total + i * 3) % 1000003
end
print(total)
