-- Builds one long string piece by piece.
local text = ""
for i = 1, @N@ do text = text .. i % 100 .. "," end
print(#text)
