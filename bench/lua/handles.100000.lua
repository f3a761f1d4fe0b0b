-- Opens one file again and again, and keeps every handle open until the program ends.
local file = io.open("handles.txt", "w")
file:write("x")
file:close()
local handles = {}
for i = 1, @N@ do handles[i] = io.open("handles.txt") end
print(#handles)
