-- Steps through a long text with string.find.
local text = string.rep("word ", @N@)
local count, first, last = 0, string.find(text, "%a+")
while first do
    count = count + 1
    first, last = string.find(text, "%a+", last + 1)
end
print(count)
