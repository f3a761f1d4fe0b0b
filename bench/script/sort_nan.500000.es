@@ table.sort without a comparator, over floats with one NaN among them.
a = []
for i = 1, @N@
    push(a, random(1000000) / 7)
end
inf = 2 ^ 200
a[@N@ \ 2] = inf - inf
print(#table['sort'](a))
