@@ erase from the newest key back to the first, which must not pass over the keys erased before.
t = {}
for i = 1, @N@
    t['k' + i] = i
end
for i = @N@, 1, -1
    erase(t, 'k' + i)
end
print(#keys(t))
