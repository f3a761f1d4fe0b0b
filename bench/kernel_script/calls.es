function fib(n)
    if n < 2
        return n
    end
    return fib(n - 1) + fib(n - 2)
end

total = 0
for i = 1, @N@
    total = total + fib(18)
end
print(total)
