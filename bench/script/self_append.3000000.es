@@ A string that grows by plain assignment, and one that grows inside a table.
s = ''
t = {text: ''}
for i = 1, @N@
    s = s + i + ','
    t['text'] += 'x'
end
print(#s + #t['text'])
