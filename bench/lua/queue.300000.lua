-- Empties a queue from its front while a named field counts what is left.
local queue = {}
for i = 1, @N@ do queue[i] = i end
queue.n = @N@
while queue.n > 0 do table.remove(queue, 1); queue.n = queue.n - 1 end
print(#queue)
