print(1 + 2 * -3 ^ 2, 7 \ 2 % 3, not nil, #'a\x41' <= 2.5 or $FF ~= 0x80000000 and true) @@ note
function t['f'](a, ...)
    local x, y = ..., {1, k = [2], [a]: 3}
    if x == y; return; elseif !a; return [x,
    y], 1
    else
        repeat; a -= 1; until a < 0
    end
end
for k, v in pairs(t); s = s + k; s[1] = 'x'; end
for i = 1, 9, 2
    while t['f'](i, 2); break; end
end
