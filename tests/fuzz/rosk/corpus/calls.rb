def half(x) if x < 0 then error("negative") end; return [x / 2, -x, not limit] end
def count(n, n2) i = 0; while i < n and true do i = i + 1 end; if i > 9 then return elsif n2 then i % 2 else count(i - 1, 1) end end
limit = 2.5
puts(pcall(half, -1), half(3), count(2, nil), load("limit * 2")(), pcall(pcall, error))
# ~
