#!/usr/bin/env python3
"""Writes the fuzzers' seed inputs into tests/fuzz/corpus/<fuzzer>/.

The repaint fuzzer reads its input as libFuzzer's FuzzedDataProvider does:
the file's bytes from the front, every number and yes/no from the back.
View() below lays out a view that way, so that each seed is a named edge
case rather than a blob.
"""
import os
import random
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


class Input:
    def __init__(self):
        self.head = bytearray()  # taken from the front
        self.tail = bytearray()  # taken from the back, in the order taken

    def number(self, lo, hi, value):
        """A value as InRange in fuzzed_view.cpp reads it: four bytes, the
        value itself in two's complement, least significant byte first."""
        raw = value & 0xFFFFFFFF
        # The first byte taken (from the back) is the most significant.
        self.tail += bytes((raw >> (8 * i)) & 0xFF for i in reversed(range(4)))

    def fdp_number(self, lo, hi, value):
        """A value as FuzzedDataProvider's ConsumeIntegralInRange reads it."""
        span, value, taken = hi - lo, value - lo, []
        shift = 0
        while shift < 64 and (span >> shift) > 0:
            taken.append(0)
            shift += 8
        for i in range(len(taken)):
            taken[len(taken) - 1 - i] = (value >> (8 * i)) & 0xFF
        self.tail += bytes(taken)

    def yes(self, flag):
        self.tail += bytes([1 if flag else 0])

    def bytes(self):
        return bytes(self.head) + bytes(reversed(self.tail))


def view(compact=False, length=0, data=b"", width=1, row=0, offset=0, grid_x=8, grid_y=8, grid=False,
         columns=False, invert=False, align=False, zoom=1, selection=None, most=6000, reach=100000,
         full_only=False, before=None):
    """A view as StartFuzzedView reads it (see fuzzed_view.cpp), with the
    most bytes and the selection's reach the fuzzer gives it: a file of
    `length` bytes made of `data` repeated (a scramble when it is empty).
    `before` adds what the fuzzer reads before the view."""
    f = Input()
    if before:
        before(f)
    if not full_only:
        f.yes(compact)
    f.number(0, most, length)
    f.number(1, 272, width)
    f.number(0, length if length else 481, row)
    f.number(-width, width, offset)
    f.number(1, 25, grid_x)
    f.number(1, 25, grid_y)
    for flag in (grid, columns, invert, align):
        f.yes(flag)
    f.number(0, 2, {1: 0, 2: 1, 8: 2}[zoom])
    if not compact:
        f.yes(selection is not None)
        if selection is not None:
            for corner, extent in zip(selection, (641, 481, 641, 481)):
                far = not -20 <= corner <= extent + 20
                f.yes(far)
                if far:
                    f.number(-reach, reach, corner)
                else:
                    f.number(-20, extent + 20, corner)
    f.head += data
    return f.bytes()


def typed(text):
    """A count typed into the input box, read first: text from the front up
    to a backslash and another character."""
    return lambda f: f.head.extend(text.encode() + b"\\n")


def numbered(taken, empty_next):
    """The numbered files the selection fuzzer puts in the way, read first."""
    def put(f):
        f.fdp_number(0, 3, taken)
        f.yes(empty_next)
    return put


def font(glyphs, rows, seed):
    """A font 8 pixels wide (one byte a row) drawn from strokes, as a bitmap
    font is: a blank row above each glyph and two below, stems two pixels
    wide, bars and slants."""
    rand = random.Random(seed)
    out = bytearray()
    for _ in range(glyphs):
        glyph = [0] * rows
        for _ in range(2 + rand.randrange(3)):
            x = 1 + rand.randrange(5)
            kind = rand.randrange(3)
            if kind == 0:
                for y in range(1, rows - 2):
                    glyph[y] |= 0xC0 >> x
            elif kind == 1:
                length = 2 + rand.randrange(7 - x)
                glyph[1 + rand.randrange(rows - 3)] |= (0xFF << (8 - length) & 0xFF) >> x
            else:
                for y in range(1, rows - 2):
                    glyph[y] |= 0xC0 >> (1 + (x + y // 3) % 5)
        out += bytes(glyph)
    return bytes(out)


def noise(count, seed):
    rand = random.Random(seed)
    return bytes(rand.randrange(256) for _ in range(count))


def write(fuzzer, name, data):
    folder = os.path.join(HERE, "corpus", fuzzer)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def main():
    ramp = bytes(range(256))
    big = dict(length=3072, data=ramp)
    write("repaint", "empty-file", view())
    write("repaint", "width-1-columns", view(columns=True, **big))
    write("repaint", "width-257", view(width=257, row=3, **big))
    write("repaint", "zoom-8-grid-1", view(zoom=8, grid=True, grid_x=1, grid_y=1, **big))
    write("repaint", "grid-7-zoom-2-invert", view(width=11, zoom=2, grid=True, grid_x=7, grid_y=7, invert=True,
                                                  columns=True, **big))
    write("repaint", "align-grid-2", view(width=3, grid=True, grid_y=2, align=True, columns=True, **big))
    write("repaint", "negative-displacement", view(length=100, width=5, offset=-5))
    write("repaint", "selection-off-canvas", view(width=80, selection=(600, 400, 90000, -90000), **big))
    write("repaint", "selection-backwards", view(width=16, zoom=8, selection=(300, 200, 11, 40), **big))
    write("repaint", "selection-dragged-off-top-left", view(width=40, zoom=2, selection=(200, 150, -300, -77), **big))
    write("repaint", "compact-labels", view(compact=True, width=4, grid=True, zoom=2, **big))
    write("repaint", "compact-nothing-loaded", view(compact=True, width=9, row=40, grid=True, grid_x=25, grid_y=3))

    small = dict(most=4000, reach=1000)
    write("byte_range", "whole-file", view(length=300, data=ramp, width=4, before=typed("300"), **small))
    write("byte_range", "inverted-from-row-2", view(length=300, width=8, row=2, invert=True, before=typed("$40"),
                                                    **small))
    write("byte_range", "before-the-data", view(length=50, width=5, offset=-5, before=typed("3"), **small))
    write("byte_range", "past-the-end", view(length=50, width=5, row=20, before=typed("10"), **small))
    write("byte_range", "count-wraps-negative", view(length=50, before=typed("4294967295"), **small))
    write("byte_range", "nothing-loaded", view(before=typed("5"), **small))
    near = dict(most=4000, reach=2000, full_only=True, **big)
    write("selection", "one-row", view(width=8, selection=(0, 0, 64, 1), before=numbered(0, False), **near))
    write("selection", "zoom-8-past-bottom", view(width=10, zoom=8, selection=(8, 400, 90, 560),
                                                  before=numbered(1, True), **near))
    write("selection", "backwards", view(width=3, selection=(50, 50, 10, 10), before=numbered(0, True), **near))
    write("selection", "left-of-canvas-grid", view(width=80, grid=True, grid_x=3, selection=(-17, 5, 30, 9),
                                                   before=numbered(3, False), **near))

    def load(kind, size_index=None, size=0, largest=1 << 16, data=b"", width=40):
        """An entry as load_fuzzer.cpp reads it: kind, size (one of its list
        or any), the largest block to be had, the bytes, the width before."""
        f = Input()
        f.fdp_number(0, 4, kind)
        f.yes(size_index is not None)
        if size_index is not None:
            f.fdp_number(0, 6, size_index)
        else:
            f.fdp_number(0, 70000, size)
        f.fdp_number(0, 1 << 16, largest)
        f.head += data
        f.fdp_number(1, 257, width)
        return f.bytes()

    write("load", "short-file", load(0, size=481, data=ramp[:100]))
    write("load", "empty-file", load(0, size=0))
    write("load", "two-gib", load(0, size_index=5))
    write("load", "just-below-two-gib", load(0, size_index=4))
    write("load", "no-memory", load(0, size=4096, largest=100, data=ramp * 16))
    write("load", "folder", load(1))
    write("load", "pipe", load(2, size=50))
    write("load", "cannot-open", load(3, size=50))
    write("load", "missing", load(4))

    for name, text in [("dollar", "$"), ("percent", "%"), ("minus", "-"), ("twenty-digits", "18446744073709551617"),
                       ("hex-wraps", "$1FFFFFFFFFFFFFFFF"), ("blanks-sign-binary", " \t-%1011x"),
                       ("plus-hex", "+$fF"), ("empty", ""), ("digits-then-text", "12abc"), ("sign-twice", "--5")]:
        write("parse_number", name, text.encode())

    for name, text in [("uris", b"file:///tmp/a%20b\r\nfile://host/x/y\n"), ("escaped-line-feed", b"file:///a%0Ab\n/c"),
                       ("escaped-nul", b"file:///a%00b\r\n/ok"), ("plain-and-blank", b"/plain/path\n\n\r\n"),
                       ("no-slash", b"file://host"), ("broken-escapes", b"file:///%zz%4"),
                       ("raw-nul", b"/a\x00b\n/c"), ("carriage-returns", b"/a\r\r\n\r")]:
        write("drop_text", name, text)

    # The bitmap finder: fonts among random bytes (an 8 x 14 font and an
    # 8 x 8 one right after it, to be split where the height changes), a
    # table of records with fixed fields that scores like a font and is
    # dropped, random bytes (over 8 KiB, so that the score's 8-bit counters
    # are emptied on the way) and zeros.
    write("bitmap_finder", "fonts-among-random", noise(1500, 1) + font(128, 14, 2) + font(256, 8, 3) + noise(700, 4))
    rand = random.Random(5)
    records = bytearray()
    for k in range(150):
        a, b = rand.getrandbits(24), rand.getrandbits(16)
        records += bytes([0x2A, 0x11, 0x5C, 0]) + a.to_bytes(3, "little") + bytes([1]) + b.to_bytes(2, "little")
        records += bytes(6) + bytes([0xFF] * 4) + bytes([k & 0xFF, 0, 0, 0])
    write("bitmap_finder", "records-table", noise(600, 6) + bytes(records))
    write("bitmap_finder", "random", noise(9000, 7))
    write("bitmap_finder", "zeros", bytes(2048))
    # Pictures behind their headers: a cursor of 1 bit per pixel, an icon of
    # 256 colours and one in 32 bits, among random bytes, at odd places.
    def header(width, height, bits, colours=b""):
        return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, 0, 0, 0, 0, 0) + colours
    cursor = header(32, 64, 1, bytes([0, 0, 0, 0, 255, 255, 255, 0])) + noise(256, 8)
    icon = header(16, 32, 8, noise(1024, 9)) + noise(16 * 16 + 4 * 16, 10)
    deep = header(16, 32, 32) + noise(16 * 16 * 4 + 4 * 16, 11)
    write("bitmap_finder", "pictures", noise(37, 12) + cursor + noise(21, 13) + icon + deep + noise(300, 14))
    # An object file of 64 bits: code, symbols, their names, relocations and
    # the sections' names, its section headers last.
    code, names = noise(200, 15), b"\0main\0helper\0"
    symbols = bytes(24) + struct.pack("<IBBHQQ", 1, 0x12, 0, 1, 0, 40) + struct.pack("<IBBHQQ", 6, 0x12, 0, 1, 40, 9)
    relas = b"".join(struct.pack("<QQq", 5 + 9 * k, (1 + k % 2) << 32 | 4, -4) for k in range(12))
    section_names = b"\0.text\0.symtab\0.strtab\0.rela.text\0.shstrtab\0"
    parts, at = [], 64
    for content in (code, symbols, names, relas, section_names):
        parts.append((at, content))
        at += len(content)
    def section(name, kind, place, entry=0, link=0):
        return struct.pack("<IIQQQQIIQQ", name, kind, 0, 0, place[0], len(place[1]), link, 0, 1, entry)
    table = bytes(64) + section(1, 1, parts[0]) + section(7, 2, parts[1], 24, 3) + section(15, 3, parts[2])
    table += section(23, 4, parts[3], 24, 2) + section(34, 3, parts[4])
    elf = b"\x7fELF" + bytes([2, 1, 1]) + bytes(9) + struct.pack("<HHIQQQIHHHHHH", 1, 62, 1, 0, 0, at, 0, 64, 0, 0, 64, 6, 5)
    write("bitmap_finder", "object-file", noise(19, 16) + elf + b"".join(p[1] for p in parts) + table + noise(50, 17))
    # A gzip member and a zip entry of a regular table, among random bytes.
    table = b"".join(struct.pack(">I", 0x10000 + 64 * k) for k in range(300))
    deflate = zlib.compressobj(9, zlib.DEFLATED, -15)
    stream = deflate.compress(table) + deflate.flush()
    gzip_member = b"\x1f\x8b\x08\x00" + bytes(6) + stream + struct.pack("<II", zlib.crc32(table), len(table))
    zip_entry = b"PK\x03\x04" + struct.pack("<HHHHHIIIHH", 20, 0, 8, 0, 0, zlib.crc32(table), len(stream),
                                           len(table), 1, 0) + b"t" + stream
    write("bitmap_finder", "compressed", noise(11, 18) + gzip_member + noise(30, 19) + zip_entry + noise(40, 20))
    # A tar archive: a symbolic link and a member, their headers as GNU tar writes them.
    def tar_header(name, size, link=b""):
        h = bytearray(512)
        h[0:len(name)] = name
        h[100:108], h[108:116], h[116:124] = b"0000644\0", b"0000000\0", b"0000000\0"
        h[124:136], h[136:148] = b"%011o\0" % size, b"14533066400\0"
        h[156] = ord("2") if link else ord("0")
        h[157:157 + len(link)] = link
        h[257:265], h[265:269], h[297:301] = b"ustar  \0", b"root", b"root"
        h[148:156] = b"%06o\0 " % (sum(h) + 8 * 32)
        return bytes(h)
    member = noise(300, 21)
    tar = tar_header(b"usr/bin/x", 0, b"../lib/x") + tar_header(b"usr/lib/x", len(member)) + member + bytes(212)
    write("bitmap_finder", "tar-archive", noise(5, 22) + tar + bytes(1024))

if __name__ == "__main__":
    main()
