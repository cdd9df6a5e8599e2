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
         invert=False, align=False, zoom=1, selection=None, offset_range=None, most=6000, reach=100000,
         full_only=False, then=None):
    """A view as StartFuzzedView reads it (see fuzzed_view.cpp), with the
    most bytes and the selection's reach the fuzzer gives it; `then` adds
    what the fuzzer reads after the view."""
    f = Input()
    if not full_only:
        f.yes(compact)
    f.number(0, most, len(data))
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
                    f.number(-reach, reach, corner)
                else:
                    f.number(-20, extent + 20, corner)
    if then:
        then(f)
    return f.bytes()


def typed(text):
    """A count typed into the input box: text read from the front up to a
    backslash and another character."""
    return lambda f: f.head.extend(text.encode() + b"\\n")


def numbered(taken, empty_next):
    """The numbered files the selection fuzzer puts in the way."""
    def put(f):
        f.number(0, 3, taken)
        f.yes(empty_next)
    return put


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

    small = dict(most=4000, reach=1000)
    write("byte_range", "whole-file", view(data=ramp[:300], width=4, then=typed("300"), **small))
    write("byte_range", "inverted-from-row-2", view(data=ramp[:300], width=8, row=2, invert=True, then=typed("$40"),
                                                    **small))
    write("byte_range", "before-the-data", view(data=ramp[:50], width=5, offset=-5, then=typed("3"), **small))
    write("byte_range", "past-the-end", view(data=ramp[:50], width=5, row=20, then=typed("10"), **small))
    write("byte_range", "count-wraps-negative", view(data=ramp[:50], then=typed("4294967295"), **small))
    write("byte_range", "nothing-loaded", view(then=typed("5"), **small))
    near = dict(most=4000, reach=2000, full_only=True)
    write("selection", "one-row", view(data=ramp, width=8, selection=(0, 0, 64, 1), then=numbered(0, False), **near))
    write("selection", "zoom-8-past-bottom", view(data=ramp, width=10, zoom=8, selection=(8, 400, 90, 560),
                                                  then=numbered(1, True), **near))
    write("selection", "backwards", view(data=ramp, width=3, selection=(50, 50, 10, 10), then=numbered(0, True),
                                         **near))
    write("selection", "left-of-canvas-grid", view(data=ramp, width=80, grid=True, grid_x=3, selection=(-17, 5, 30, 9),
                                                   then=numbered(3, False), **near))

    def load(kind, size_index=None, size=0, largest=1 << 16, data=b"", width=40):
        """An entry as load_fuzzer.cpp reads it: kind, size (one of its list
        or any), the largest block to be had, the bytes, the width before."""
        f = Input()
        f.number(0, 4, kind)
        f.yes(size_index is not None)
        if size_index is not None:
            f.number(0, 6, size_index)
        else:
            f.number(0, 70000, size)
        f.number(0, 1 << 16, largest)
        f.head += data
        f.number(1, 257, width)
        return f.bytes()

    write("load", "short-file", load(0, size=481, data=ramp[:100]))
    write("load", "empty-file", load(0, size=0))
    write("load", "two-gib", load(0, size_index=5))
    write("load", "just-below-two-gib", load(0, size_index=4))
    write("load", "no-memory", load(0, size=4096, largest=100, data=ramp[:4096]))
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


if __name__ == "__main__":
    main()
