@@ Builds one long string piece by piece.
function build(n)
    local text = ''
    for i = 1, n
        text += toString(i % 100) + ','
    end
    return text
end

print(len(build(@N@)))
