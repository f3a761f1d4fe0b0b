@@ A set that grows, asked after each new key whether it is empty: one new key must not sort them all again.
seen = {}
count = 0
for i = 1, @N@
    seen['k' + i] = true
    if next(seen) != not
        count += 1
    end
end
print(count)
