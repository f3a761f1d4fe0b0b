n = @N@
items = []
i = 1
while i <= n
  table_insert(items, i * 2)
  i = i + 1
end
total = 0
i = 0
while i < n
  total = (total + items[i]) % 1000003
  i = i + 1
end
puts(total)
