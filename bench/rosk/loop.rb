total = 0
i = 1
while i <= @N@
  total = (total + i * 3) % 1000003
  i = i + 1
end
puts(total)
