@@ gsub with captures over a long text.
print(#gsub(string['rep']('width=1024, ', @N@), '(%a+)=(%d+)', '\\2:\\1'))
