@@ Globals read, and a function declared, under ever more scopes.
step = 1
function descend(depth)
    local function twice(x)
        local y = x + x
        return y
    end
    local sum = 0
    for i = 1, 500
        sum += twice(step)
    end
    if depth > 0
        sum += descend(depth - 1)
    end
    return sum
end
print(descend(@N@))
