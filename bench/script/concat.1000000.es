@@ table.concat of a long array.
a = []
for i = 1, @N@
    push(a, i)
end
for round = 1, 5
    text = table['concat'](a, ',')
end
print(#text)
