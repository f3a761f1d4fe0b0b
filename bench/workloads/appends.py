# Appends to an array, then reads it back by index.
n = int("@N@")
items = []
for i in range(1, n + 1):
    items.append(i * 2)
total = 0
for i in range(0, n):
    total = (total + items[i]) % 1000003
print(total)
