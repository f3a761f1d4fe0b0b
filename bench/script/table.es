@@ A table of string keys: fill it, then read every key back.
n = @N@
t = {}
for i = 1, n
    t['key' + toString(i)] = i
end
total = 0
for i = 1, n
    total = (total + t['key' + toString(i)]) % 1000003
end
print(total)
