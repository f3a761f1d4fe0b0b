-- Takes the keys out of a table, each time the first that is left.
local keys = {}
for i = 1, @N@ do keys[-i] = i end
for i = 1, @N@ do
    for key in pairs(keys) do keys[key] = nil; break end
end
print(keys)
