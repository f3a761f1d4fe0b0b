@@ Names that a script makes as it runs: each chunk names a variable that no line has named before.
for i = 1, @N@
    load('v' + i + ' = ' + i)()
end
print(v1 + v@N@)
