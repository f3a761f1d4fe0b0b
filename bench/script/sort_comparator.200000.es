@@ table.sort with a comparator.
function later(a, b)
    return a > b
end
a = []
for i = 1, @N@
    push(a, random(1000000))
end
print(table['sort'](a, later)[1])
