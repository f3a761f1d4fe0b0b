function g(x); if x < 0; error('low'); end; return x * 2 \ 1 % 7 ^ 1; end @@ comment
a = [1, 'b']; s = "q\n"; a[1] += g(2) + math['floor'](#a / 2) + len(s)
s = s + toString(a[a[0 or 1]]) + s['upper'](); s[1] = 'z'
ok, m = pcall(g, -1); u[1]['k'], y = !ok and m || -1, g(pop(a) == not)
u[1][2] = u; assert(u != a, u)
