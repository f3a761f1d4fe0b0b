text = string.rep('a', @N@)
for i = 1, @N@
    text[i] = 'b'
end
print(#text, text[@N@])
