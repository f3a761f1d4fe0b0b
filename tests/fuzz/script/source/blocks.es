function f(a, ...); local b, c = ...; if a < 1; return b; elseif a; return f(a - 1, a), 2; else; end; end
t = {k: [1, 2.5], 'x'}
for i = 1, 3; t[i] = f(i); end
for k, v in pairs(t); native n = k; end
repeat; s = 'a'; until s
while s; s = not; break; end
