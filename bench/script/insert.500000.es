@@ table.insert at the end of a table, whose length must not be counted afresh each time.
t = {}
for i = 1, @N@
    table['insert'](t, i)
end
print(#t)
