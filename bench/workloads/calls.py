# Recursive calls. The size counts repetitions, so that the cost is linear in it.
def fib(n):
    if n < 2:
        return n
    return fib(n - 1) + fib(n - 2)


total = 0
for i in range(1, int("@N@") + 1):
    total = total + fib(18)
print(total)
