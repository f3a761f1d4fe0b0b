s = 'ab-12 c3\n'; i = 0
while i <= 6 do s = s + s + i + [s[0]][0]; i = i + 1 end
def grow(t) t = t + "x" + len(t); t end
[string_find(s, "%d+"), string_match(s, "(%a+)%-(%d+)"), string_gmatch(s, "c"), string_gsub(grow(s), "%d", "")]
[string_sub(s, -3, 9), string_byte(string_upper(s), 2), utf8_len(to_s(s)), to_number("1e2"), to_number("z", 36)]
string_format("%d %s %f%%", 1, s >= "a" || false, time_ms())
# ~
