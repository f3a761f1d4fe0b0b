@@ table.remove from the end of a table that also holds a key outside its sequence.
t = {name: 'x'}
for i = 1, @N@
    t[i] = i
end
total = 0
for i = 1, @N@
    total = (total + table['remove'](t)) % 1000003
end
print(total)
