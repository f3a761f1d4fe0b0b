-- Sorts scrambled numbers.
local items = {}
for i = 1, @N@ do items[i] = i * 7919 % 1000003 end
table.sort(items)
print(items[1])
