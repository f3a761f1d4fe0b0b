local function f(a, b) if not a then break elseif b then return a, f(b) else error(a) end end
o = {n = 0}; function o:add(k) self.n = self.n + k * 2; return self end
for i = 1, 3, 0.5 do if i >= 2 or i ~= 1 and o then o[1] = function() return i end end end
while o:add(1).n <= 9 do local x, y = pcall(f, 1, 2); assert(type(y), tostring(x)) end
return pcall(os.exit, tonumber("-1", 10)) --[[ end ]]
