-- Appends to an array, then reads it back by index.
local n = @N@
local items = {}
for i = 1, n do items[#items + 1] = i * 2 end
local total = 0
for i = 1, n do total = (total + items[i]) % 1000003 end
print(total)
