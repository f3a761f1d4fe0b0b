-- Empties a queue from its front while an integer key far past it holds a note.
local queue = {}
for i = 1, @N@ do queue[i] = i end
queue[1000000000] = "end"
while #queue > 0 do table.remove(queue, 1) end
print(#queue, queue[1000000000])
