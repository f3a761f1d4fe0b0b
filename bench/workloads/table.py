# A table of string keys: fill it, then read every key back.
n = int("@N@")
table = {}
for i in range(1, n + 1):
    table["key" + str(i)] = i
total = 0
for i in range(1, n + 1):
    total = (total + table["key" + str(i)]) % 1000003
print(total)
