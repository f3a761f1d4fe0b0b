-- Recursive calls.
function fib(n)
    if n < 2 then return n end
    return fib(n - 1) + fib(n - 2)
end
local total = 0
for i = 1, @N@ do total = total + fib(18) end
print(total)
