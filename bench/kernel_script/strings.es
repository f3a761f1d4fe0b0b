text = ''
for i = 1, @N@
    text = text + i % 100 + ','
end
print(#text)
