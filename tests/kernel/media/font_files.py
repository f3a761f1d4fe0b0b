"""Builds small fonts: TrueType byte by byte, so that it can be wrong on purpose, and Type 1 with t1asm."""

import struct
import subprocess

WORDS, OFFSETS, SCALE, MORE, SCALES, MATRIX, INSTRUCTIONS, SCALED_OFFSET = 1, 2, 8, 32, 64, 128, 256, 2048


def simple(*contours, on_curve=True):
    points = [point for contour in contours for point in contour]
    ends = [sum(map(len, contours[: i + 1])) - 1 for i in range(len(contours))]
    steps = [now[axis] - before[axis] for axis in (0, 1) for before, now in zip([(0, 0)] + points, points)]
    flags = bytes([on_curve]) * len(points)
    return struct.pack(f">h8x{len(ends)}H2x", len(ends), *ends) + flags + struct.pack(f">{len(steps)}h", *steps)


def box(left, bottom, right, top):
    return [(left, bottom), (left, top), (right, top), (right, bottom)]


def part(glyph, dx=0, dy=0, flags=OFFSETS, factors=()):
    fixed = [round(factor * 16384) for factor in factors]
    return flags | WORDS, struct.pack(f">H{2 + len(fixed)}h", glyph, dx, dy, *fixed)


def composite(*parts):
    more = [MORE] * (len(parts) - 1) + [0]
    return b"\xff\xff" + bytes(8) + b"".join(struct.pack(">H", f | m) + rest for (f, rest), m in zip(parts, more))


def format_4(first, last, glyph):
    head = struct.pack(">4H6x", 4, 32, 0, 4)
    return head + struct.pack(">9H", last, 0xFFFF, 0, first, 0xFFFF, (glyph - first) % 65536, 1, 0, 0)


def format_4_list(first, entries, delta):
    last = first + len(entries) - 1
    head = struct.pack(">4H6x", 4, 32 + 2 * len(entries), 0, 4)
    return head + struct.pack(f">{9 + len(entries)}H", last, 0xFFFF, 0, first, 0xFFFF, delta, 1, 4, 0, *entries)


def format_12(*groups):
    head = struct.pack(">H2xI4xI", 12, 16 + 12 * len(groups), len(groups))
    return head + b"".join(struct.pack(">3I", *group) for group in groups)


def truetype(glyphs, maps=None, units=16, advances=(4,), metrics=(6, -2, 1), long_loca=True, **replaced):
    """Glyph 1 is "A", glyph 2 "B" and so on, unless `maps` gives (platform, encoding, subtable) triples."""
    maps = maps or [(3, 1, format_4(ord("A"), ord("Z"), 1))]
    glyphs = [glyph + bytes(len(glyph) % 2) for glyph in glyphs]
    starts = [sum(map(len, glyphs[:i])) // (1 if long_loca else 2) for i in range(len(glyphs) + 1)]
    cmap, subtables = struct.pack(">2xH", len(maps)), b""
    for platform, encoding, subtable in maps:
        cmap += struct.pack(">HHI", platform, encoding, 4 + 8 * len(maps) + len(subtables))
        subtables += subtable
    tables = {
        "cmap": cmap + subtables,
        "glyf": b"".join(glyphs),
        "loca": struct.pack(f">{len(starts)}{'I' if long_loca else 'H'}", *starts),
        "head": struct.pack(">18xH30xH2x", units, long_loca),
        "hhea": struct.pack(">4x3h24xH", *metrics, len(advances)),
        "maxp": struct.pack(">4xH", len(glyphs)),
        "hmtx": b"".join(struct.pack(">H2x", advance) for advance in advances) + bytes(2 * len(glyphs)),
        **replaced,
    }
    tables = {name: table for name, table in tables.items() if table is not None}
    directory, body = struct.pack(">IH6x", 0x10000, len(tables)), b""
    for name, table in tables.items():
        directory += struct.pack(">4s4xII", name.encode(), 12 + 16 * len(tables) + len(body), len(table))
        body += table
    return directory + body


def type1(glyphs, subroutines=(), form="--pfb", font_box="0 -250 1000 900", edit=lambda source: source):
    """`glyphs` maps one-letter names, which are also their characters, or ".notdef" to charstring source."""
    lines = ["%!PS-AdobeFont-1.0: Test", f"/FontBBox {{{font_box}}} def", "/Encoding 256 array"]
    lines += [f"dup {ord(name)} /{name} put" for name in glyphs if len(name) == 1]
    lines += ["readonly def", "currentfile eexec", "dup /Private 8 dict dup begin", "/lenIV 4 def"]
    lines += ["/RD {string currentfile exch readstring pop} executeonly def", f"/Subrs {len(subroutines)} array"]
    lines += [f"dup {index} {{\n{code}\n}} NP" for index, code in enumerate(subroutines)]
    lines += [f"2 index /CharStrings {len(glyphs)} dict dup begin"]
    lines += [f"/{name} {{\n{code}\n}} ND" for name, code in glyphs.items()]
    lines += ["end", "mark currentfile closefile", "cleartomark", ""]
    source = edit("\n".join(lines)).encode()
    return subprocess.run(["t1asm", form], input=source, stdout=subprocess.PIPE, check=True).stdout
