-- Empties one array from its end and another from its front.
local stack, queue = {}, {}
for i = 1, @N@ do stack[i] = i; queue[i] = i end
while #stack > 0 do table.remove(stack); table.remove(queue, 1) end
print(#queue)
