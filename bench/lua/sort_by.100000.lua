-- Sorts scrambled numbers with a comparator.
local items = {}
for i = 1, @N@ do items[i] = i * 7919 % 1000003 end
table.sort(items, function(a, b) return a > b end)
print(items[1])
