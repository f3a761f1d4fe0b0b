@@ A walk with next, which must not search for each key from the start.
t = {}
for i = 1, @N@
    t['key' + i] = 1
end
count = 0
k, v = next(t)
while v
    count += v
    k, v = next(t, k)
end
print(count)
