@@ Ints, floats and bools sorted together, many of them equal to others of another kind.
a = []
for i = 1, @N@
    n = i * 7919 % 10007
    push(a, n)
    push(a, [n / 4, n % 2 == 0][i % 2 + 1])
end
table.sort(a)
print(a[1], a[#a])
