s = string.rep('ab-12 ', 3, 0); s = s['upper']() + string.char(65) + tonumber('7f', 16) + tostring(1.5)
print(gsub(s, '/A|/', {A = 1}), string.find(s, '%d+', 2), string.match(s, '(%a+)%-(%d+)'), string.gmatch(s, 'B'))
print(string.format('%5.2f %-3s %q %x', 1, s, s, 9), string.sub(s, -3, 0), string.byte(s, 1, 3), utf8.offset(s, 2, 1))
