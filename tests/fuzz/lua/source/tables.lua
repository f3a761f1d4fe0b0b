t = {1, 2.5, "x", [70] = true, k = {nil, 0x1F}}
for k, v in pairs(t) do t[k] = nil; t[#t + 1] = k .. v; if v == 2 then break end end
for i, v in ipairs(t) do t[i + 62] = table.remove(t, 1) end
table.sort(t, function(a, b) t[1] = nil; return a < b end)
print(t, table.concat(t, ", "), math.max(1, -2 % 3), math.floor(7 / 2))
