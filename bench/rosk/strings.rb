def build(n)
  text = ""
  i = 1
  while i <= n
    text = text + i % 100 + ","
    i = i + 1
  end
  return text
end

puts(len(build(@N@)))
