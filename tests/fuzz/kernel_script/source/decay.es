decay function d(n, ...)
for i, v in [...]
if v
repeat
n += 1
until n > 2
else
break
end
end
while n
d(kill())
end
end
d(0, 1, 0); x = pcall(load('error(1)')); x = 2; x = 3; x = 4
while true; end
