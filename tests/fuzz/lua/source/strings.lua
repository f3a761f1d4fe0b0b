s = 'a\n' .. [[b]]; s = s .. s:sub(-2, 9) -- comment
for w in s:gmatch("(%a)%s?") do io.write(w:find("b", 1, true), w:match("[^a]-$")) end
f = io.open("x", "rw"); f:write(s:gsub(".", 1), ("%d%f%s%%"):format(1, 2, nil)); f:close()
io.stdout:write(string.unpack("<I4", io.open("x"):read("*a"), 2))
