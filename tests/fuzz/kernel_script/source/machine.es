h = io.open('f', 'a+'); h['write']('x = 1\n', 2); h['read']('*l'); h['close'](); io.popen('echo "a\\n"')['read']('*a')
copy('f', 'g'); pcall(dofile, 'g'); write('g', '\xFF'); font(read('g'), 8, 1, 65); dir('g'); delete('f'); font(0)
graphicsEnter(); graphicsResize(9, 9); graphicsLine(1, 2, 3, -4, 5, 60, 7); pixel(1, 2, 3, 4, 5); graphicsLeave()
charset(65, 3, 2); mode('latin'); runes(input()); cls(); hardware('disk')
