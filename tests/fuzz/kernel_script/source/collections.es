a = array(); t = table(); reserve(a, 9); push(a, t); set(t, 2, get(a, 1, 0)); pop(a); erase(t, 2)
table.insert(t, 1, 'b'); table.insert(a, 3); table.sort(t); table.remove(t, 1); table.concat(a, ',', 1, 2)
print(keys(t), values(t), contains(a, 3), next(t, 1), ipairs(a), select(1, a), len(a), clear(t), type(a))
print(math.floor(1.5), math.ceil(2), math.abs(-1), math.min(1, 2), math.sin(1), math.log(8, 2), math.sqrt(2), random(1, 5))
n = (-1) ^ 0.5; b = [2, 1.0, true, n, 0, -0.0, 16777217, 16777216.0, 1]; table.sort(b); for i = 1, 40; load('v' + i + ' = ' + i)(); end
