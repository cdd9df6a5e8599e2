#!/usr/bin/env python3
"""Writes the fuzzers' seed inputs into tests/fuzz/corpus/<fuzzer>/.

The repaint fuzzer reads its input as libFuzzer's FuzzedDataProvider does:
the file's bytes from the front, every number and yes/no from the back.
View() below lays out a view that way, so that each seed is a named edge
case rather than a blob.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


class Input:
    def __init__(self):
        self.head = bytearray()  # taken from the front
        self.tail = bytearray()  # taken from the back, in the order taken

    def number(self, lo, hi, value):
        span, value, taken = hi - lo, value - lo, []
        shift = 0
        while shift < 64 and (span >> shift) > 0:
            taken.append(0)
            shift += 8
        # The first byte taken is the most significant.
        for i in range(len(taken)):
            taken[len(taken) - 1 - i] = (value >> (8 * i)) & 0xFF
        self.tail += bytes(taken)

    def yes(self, flag):
        self.number(0, 255, 1 if flag else 0)

    def bytes(self):
        return bytes(self.head) + bytes(reversed(self.tail))


def view(compact=False, data=b"", width=1, row=0, offset=0, grid_x=8, grid_y=8, grid=False, columns=False,
         invert=False, align=False, zoom=1, selection=None, offset_range=None):
    """The repaint fuzzer's input for one view (see repaint_fuzzer.cpp)."""
    f = Input()
    f.yes(compact)
    f.number(0, 6000, len(data))
    f.head += data
    f.number(1, 272, width)
    row_max = len(data) if data else 481
    f.number(0, row_max, row)
    lo, hi = offset_range if offset_range else (-width, width)
    f.number(lo, hi, offset)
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
                    f.number(-100000, 100000, corner)
                else:
                    f.number(-20, extent + 20, corner)
    return f.bytes()


def write(fuzzer, name, data):
    folder = os.path.join(HERE, "corpus", fuzzer)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def main():
    ramp = bytes(range(256)) * 12
    write("repaint", "empty-file", view())
    write("repaint", "width-1-columns", view(data=ramp, columns=True))
    write("repaint", "width-257", view(data=ramp, width=257, row=3))
    write("repaint", "zoom-8-grid-1", view(data=ramp, zoom=8, grid=True, grid_x=1, grid_y=1))
    write("repaint", "grid-7-zoom-2-invert", view(data=ramp, width=11, zoom=2, grid=True, grid_x=7, grid_y=7,
                                                  invert=True, columns=True))
    write("repaint", "align-grid-2", view(data=ramp, width=3, grid=True, grid_y=2, align=True, columns=True))
    write("repaint", "negative-displacement", view(data=ramp[:100], width=5, offset=-5))
    write("repaint", "selection-off-canvas", view(data=ramp, width=80, selection=(600, 400, 90000, -90000)))
    write("repaint", "selection-backwards", view(data=ramp, width=16, zoom=8, selection=(300, 200, 11, 40)))
    write("repaint", "compact-labels", view(compact=True, data=ramp, width=4, grid=True, zoom=2))
    write("repaint", "compact-nothing-loaded", view(compact=True, width=9, row=40, grid=True, grid_x=25, grid_y=3))

    for name, text in [("dollar", "$"), ("percent", "%"), ("minus", "-"), ("twenty-digits", "18446744073709551617"),
                       ("hex-wraps", "$1FFFFFFFFFFFFFFFF"), ("blanks-sign-binary", " \t-%1011x"),
                       ("plus-hex", "+$fF"), ("empty", ""), ("digits-then-text", "12abc"), ("sign-twice", "--5")]:
        write("parse_number", name, text.encode())

    for name, text in [("uris", b"file:///tmp/a%20b\r\nfile://host/x/y\n"), ("escaped-line-feed", b"file:///a%0Ab\n/c"),
                       ("escaped-nul", b"file:///a%00b\r\n/ok"), ("plain-and-blank", b"/plain/path\n\n\r\n"),
                       ("no-slash", b"file://host"), ("broken-escapes", b"file:///%zz%4"),
                       ("raw-nul", b"/a\x00b\n/c"), ("carriage-returns", b"/a\r\r\n\r")]:
        write("drop_text", name, text)


if __name__ == "__main__":
    main()
