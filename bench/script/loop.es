@@ An integer loop that stays within 32 bits.
total = 0
for i = 1, @N@
    total = (total + i * 3) % 1000003
end
print(total)
