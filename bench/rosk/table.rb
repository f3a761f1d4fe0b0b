n = @N@
table = map_new()
i = 1
while i <= n
  table_set(table, "key" + i, i)
  i = i + 1
end
total = 0
i = 1
while i <= n
  total = (total + table["key" + i]) % 1000003
  i = i + 1
end
puts(total)
