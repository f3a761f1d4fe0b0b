-- Sorts scrambled numbers among strings of digits, which meet the numbers by their text.
local items = {}
for i = 1, @N@ do
    local number = i * 7919 % 1000003
    if i % 3 == 0 then items[i] = tostring(number) else items[i] = number end
end
table.sort(items)
print(items[1])
