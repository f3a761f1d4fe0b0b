@@ table.sort without a comparator.
a = []
for i = 1, @N@
    push(a, random(1000000))
end
print(table['sort'](a)[1])
