// The `help` builtin and its text.
#include "kernel/core/display/console_log.h"
#include "kernel/core/display/screen.h"
#include "kernel/script/builtins/families.h"

namespace {

constexpr const char* kHelpTextLines[] = {
    "print(text)       write text to screen log",
    "cls([true])       clear screen, true restores splash",
    "serial(text)      write text to serial",
    "input([mode])     read a line, or \"instant\" drains queued input",
    "array()/table()   create EskarnScript collections",
    "len/get/set       collection and string helpers",
    "push/pop/clear    array and table mutation",
    "erase/contains    collection lookup helpers",
    "keys/values/gsub  table/string helper functions",
    "pairs/ipairs/next iteration helpers and table walks",
    "string.*          upper/lower/sub/find/match/gmatch/rep",
    "table.*           insert/remove/concat/sort",
    "math.*            floor/ceil/abs/min/max/sin/cos/log",
    "utf8.* / os.*     UTF-8 length/offset and timing helpers",
    "function/pcall    callable values and protected calls",
    "decay/kill/...    scheduled decay functions and varargs",
    "load*/runFile     callable script chunks from text/files",
    "if/elseif/for     updated control-flow in scripts",
    "peek(a[,s])       read scalar memory at address",
    "poke(a,v[,s])     write scalar memory at address",
    "dump(a,n)         hex dump memory",
    "bload(p,a)        load raw machine code/file",
    "bsave(p,a,n)      save raw memory bytes",
    "call(a)           call raw machine code",
    "runcode(p,a)      load then call raw code",
    "name              run a Mach-O file",
    "graphicsEnter()   switch into graphics canvas mode",
    "graphicsLeave()   restore text mode",
    "pixel(r,g,b,x,y)  plot on the graphics canvas",
    "graphicsPixel(...) alias of pixel(...)",
    "graphicsFill(r,g,b) fill the graphics canvas",
    "graphicsLine(r,g,b,x0,y0,x1,y1) draw a line",
    "graphicsResize(w,h) resize the graphics canvas",
    "graphicsColorDepth([bits]) query/set 8/15/16/24/32",
    "graphicsWait(ms)  pause in graphics mode",
    "font(...)         load/status custom bitmap glyphs",
    "charset(...)      print raw byte glyph grids",
    "mode(x)           set output mode latin/runes",
    "runes(text)       return rune-translated text",
    "hardware(\"ram\")  show RAM initialized/detected/free",
    "hardware(\"cpu\")  show CPU name",
    "hardware(\"cache\") show CPU cache sizes",
    "hardware(\"disk\") show target partition size/free",
    "device(\"list\")   list storage devices",
    "device(\"offsets\", id) show partition offsets",
    "device(\"mount\", id, fs)  mount EKFS32L/EKFS32/EKFS64/FAT",
    "device(\"unmount\", id)    unmount partition",
    "device(\"free\", id)       show free space on mounted partition",
    "device(\"size\", id)       show max size on mounted partition",
    "device(\"rename\", id, n)  rename EBPT table or partition",
    "device(\"wipe\", id, fs)   format EKFS32/FAT",
    "device(\"table\", id, kind) create MBR/GPT table",
    "device(\"create\", id, lba, sectors) add partition, id=-1 lba=0 creates ramdisk",
    "device(\"move\", id, lba) move partition data",
    "device(\"defrag\", id) defragment volume or layout",
    "device(\"resize\", id, sectors) resize partition",
    "device(\"target\", id)    switch active root",
    "dir([prefix])     list active root files",
    "read(x[,n])       read file text/raw, or read RAM",
    "write(x,v[,n])    write file text/raw or write RAM",
    "copy(s,t[,ids])   copy file, ids=[source device,target device]",
    "delete(p)         remove EKFS file",
    "LIST/NEW/RUN      EskarnScript buffer commands",
    "SAVE [path]       save buffer, default /startup.es",
    "LOAD [path]       load EskarnScript buffer",
    "SAVEBC [path]     save ESBC bytecode",
    "LOADBC [path]     load ESBC into buffer",
    "RUNBC [path]      run ESBC without loading",
    "> line            append raw EskarnScript line",
    "iN> line          insert at buffer line N",
    "N> line           overwrite buffer line N",
    "Other input runs as one-line EskarnScript",
};

}  // namespace

bool es_builtin_help(EsCall& call) {
    if (!es_require_argc(call, 0)) return false;
    for (const char* line : kHelpTextLines) console_log(line);
    render_ui();
    return call.give(es_make_int(0));
}
