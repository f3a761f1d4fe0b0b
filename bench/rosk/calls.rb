def fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end

total = 0
i = 1
while i <= @N@
  total = total + fib(18)
  i = i + 1
end
puts(total)
