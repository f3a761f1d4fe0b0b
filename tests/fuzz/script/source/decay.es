decay function d(p)
function w[1](q); for k in ipairs(q); local z = k; if z; return z; end; end; end
for i = 1, 2; x = w[1](p); end
for k, v in pairs(p); x = k; break; end
repeat; x = 0; until true
d(p); kill()
end
d([1, 2])
for i = 1, 20; y = x; end
