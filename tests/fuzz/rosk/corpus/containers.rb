a = [3, "1", [nil]] + [2.0]; m = map_new()
table_set(m, 1, a); table_set(a, 5, m); table_insert(a, 1, true); table_sort(a)
print(keys(m), keys(a), table_remove(a, 0), table_concat(a, "-"), m[1][0], a == m["1"], len(a) != 2)
[math_min(1, 2), math_max(0.5), math_floor(1.5), math_ceil(2), math_abs(-1), math_sqrt(math_log(math_cos(math_sin(math_rad(9)))))]
# ~
