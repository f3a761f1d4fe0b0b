t = {}; for i = 1, 200; t['k' + (i * 37) % 201] = i; k, v = next(t); if i % 3 == 0; erase(t, k); end; end
k, v = next(t); while k != not; t[k + 'x'] = 1; erase(t, k); k, v = next(t, k + 'x'); end; print(keys(t), #pairs(t))
inf = 2 ^ 200; n = inf - inf; b = [2, 1.0, true, n, 0, -0.0, 16777217, 'a', 1]; ok, m = pcall(table['sort'], b)
function later(x, y); return x > y; end; c = [3, n, 1, 2, 1.0, 5, 4, 9, 8, 7]; table['sort'](c); table['sort'](c, later)
x = load('return 1' + string['rep'](' + 1', 1200))(); y = load('return 0' + string['rep'](' or 0', 1200))()
