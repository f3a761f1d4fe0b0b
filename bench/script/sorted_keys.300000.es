@@ The length after every new key, then the keys in order.
t = {}
total = 0
for i = 1, @N@
    t[i] = i
    total += #t % 7
end
for k, v in pairs(t)
    total += v % 7
end
print(total)
