-- Sorts records by a field that one of them lacks, so that the comparator fails and the sort with it.
local items = {}
for i = 1, @N@ do items[i] = {key = i * 7919 % 1000003} end
items[math.floor(@N@ * 3 / 4)] = {}
local sorted = pcall(table.sort, items, function(a, b) return a.key < b.key end)
print(sorted, items[1].key)
