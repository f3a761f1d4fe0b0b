@@ A table used as a list: its length is asked on every pass, and it is emptied from the front.
list = {}
for i = 1, @N@
    list[#list + 1] = i * 7919 % 10007
end
table.sort(list)
key = next(list)
while key
    erase(list, key)
    key = next(list)
end
print(#list)
