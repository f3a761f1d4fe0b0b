-- An integer loop.
local total = 0
for i = 1, @N@ do total = (total + i * 3) % 1000003 end
print(total)
