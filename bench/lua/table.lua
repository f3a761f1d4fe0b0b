-- A table of string keys: fill it, then read every key back.
local n = @N@
local keys = {}
for i = 1, n do keys["key" .. i] = i end
local total = 0
for i = 1, n do total = (total + keys["key" .. i]) % 1000003 end
print(total)
