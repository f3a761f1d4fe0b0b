# An integer loop that stays within 32 bits.
total = 0
for i in range(1, int("@N@") + 1):
    total = (total + i * 3) % 1000003
print(total)
