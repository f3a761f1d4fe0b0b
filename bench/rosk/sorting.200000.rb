numbers = []
names = map_new()
i = 0
while i < @N@
  table_insert(numbers, i * 7919 % 1000003)
  table_set(names, numbers[i], i)
  i = i + 1
end
table_sort(numbers)
puts(len(keys(names)))
