"""Finding bitmaps: the map beside the row scroll bar, "Next bitmap" (F3),
"Previous bitmap" (Shift+F3), "Guess width" (F4), and the window answering
while a large file is being scored."""

import os
import random
import re
import struct

import harness
from harness import MENU_HEIGHT, wait_until

# Where the fixture's fonts lie, and their widths in bytes: the first at an
# odd place, so that a row of it starts at every other byte.
FONTS = ((300001, 2), (900000, 1))
SIZE = 1200000
SLICE = 1024
MAP_ROWS = 481
MARK = (255, 48, 48)      # the frame round the part in view
UNSCORED = (16, 16, 16)   # a row the scan has not reached
QUIET = (40, 48, 64)      # a row that scored low


def glyph(rnd, width, height=12):
    """One glyph of strokes as fonts draw them: a blank row above and two
    below, stems two pixels wide, bars and slanted strokes."""
    pixels, last = 8 * width, height - 3
    rows = [0] * height
    for _ in range(2 + rnd.randrange(3)):
        x = 1 + rnd.randrange(pixels - 3)
        kind = rnd.randrange(3)
        if kind == 0:
            for y in range(1, last + 1):
                rows[y] |= 3 << (pixels - 2 - x)
        elif kind == 1:
            length = 2 + rnd.randrange(pixels - x - 1)
            rows[1 + rnd.randrange(last)] |= ((1 << length) - 1) << (pixels - x - length)
        else:
            for y in range(1, last + 1):
                rows[y] |= 3 << (pixels - 3 - (1 + (x + y // 3) % (pixels - 3)))
    return b"".join(r.to_bytes(width, "big") for r in rows)


def font(width, glyphs=256, seed=1):
    rnd = random.Random(seed)
    return b"".join(glyph(rnd, width) for _ in range(glyphs))


def fonts_in_noise():
    data = bytearray(random.Random(3).randbytes(SIZE))
    for at, width in FONTS:
        f = font(width, seed=at)
        data[at:at + len(f)] = f
    return bytes(data)


# A colour icon whose pixels are glyphs at width 1, then a cursor of 1 bit per
# pixel, each behind its bitmap header, in random bytes.
PICTURES_SIZE = 200000
ICON_AT, CURSOR_AT = 40000, 120000
CURSOR_PIXELS = CURSOR_AT + 40 + 8  # after the header and its two colours


def pictures_in_noise():
    data = bytearray(random.Random(9).randbytes(PICTURES_SIZE))
    # 64 x 64 pixels of 32 bits, and the mask of 1 bit below them.
    icon = struct.pack("<IiiHHIIiiII", 40, 64, 128, 1, 32, 0, 0, 0, 0, 0, 0)
    icon += font(1, glyphs=1500, seed=4)[:64 * 64 * 4 + 8 * 64]
    data[ICON_AT:ICON_AT + len(icon)] = icon
    # 32 x 32 pixels of 1 bit: an arrow, and its mask.
    arrow = [((1 << min(r + 1, 20)) - 1) << (32 - min(r + 1, 20)) if r < 24 else 0x00C00000 >> (r - 24)
             for r in range(32)]
    cursor = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 1, 0, 0, 0, 0, 0, 0) + bytes([0, 0, 0, 0, 255, 255, 255, 0])
    cursor += b"".join(r.to_bytes(4, "big") for r in arrow) + b"".join((~r & 0xFFFFFFFF).to_bytes(4, "big") for r in arrow)
    data[CURSOR_AT:CURSOR_AT + len(cursor)] = cursor
    return bytes(data)


TITLE = re.compile(r"^Vexelor, sprsize:(\d+) disp:(\d+) zoom:(\d+)$")


class FindTest(harness.GuiTest):

    def view(self, app):
        """(width, first byte shown) as the title tells them."""
        m = TITLE.match(app.title())
        self.assertTrue(m, app.title())
        return int(m.group(1)), int(m.group(2))

    def map_row(self, app, row):
        """The colour the map shows in the middle of one of its rows."""
        _, x, y, w, _ = app.layout()["MapStrip"]
        sx, sy = app.screen_point(x + w // 2, y + row + MENU_HEIGHT)
        return tuple(app.x.grab(sx, sy, 1, 1))

    def map_column(self, app, dx):
        """The colours of one column of the map, top to bottom."""
        _, x, y, _, h = app.layout()["MapStrip"]
        sx, sy = app.screen_point(x + dx, y + MENU_HEIGHT)
        shot = app.x.grab(sx, sy, 1, h)
        return [tuple(shot[i:i + 3]) for i in range(0, len(shot), 3)]

    def scanned(self, app):
        """Waits until the map has no row left unscored."""
        wait_until(lambda: UNSCORED not in self.map_column(app, 8), timeout=30, what="the whole map scored")

    def test_the_map_shows_the_fonts_frames_the_view_and_a_press_moves_there(self):
        app = self.start(self.program_path(self.fixture("fonts.bin", fonts_in_noise())))
        x, y, w, h = app.place("MapStrip")
        rx, ry, rw, rh = app.place("RowScroll")
        self.assertEqual((y, w, h), (0, 16, MAP_ROWS))
        self.assertGreater(x, rx + rw - 1, "right of the row scroll bar")
        self.assertLessEqual(x + w, harness.WINDOW_W)
        self.scanned(app)
        column = self.map_column(app, 8)
        for at, _ in FONTS:
            row = (at + 1000) * MAP_ROWS // SIZE
            r, g, b = column[row]
            self.assertGreater(r + g, 2 * 150, "the font's row is bright: %r" % (column[row],))
        self.assertEqual(column[200], QUIET, "random bytes are quiet")
        # The view at the top: the frame's top edge on row 0 and its sides down to the last row shown.
        self.assertEqual(self.map_row(app, 0), MARK)
        shown_rows = 481 * 1 * MAP_ROWS // SIZE  # bytes shown at width 1, zoom 1, in map rows
        self.assertEqual(self.map_column(app, 0)[0:shown_rows + 1], [MARK] * (shown_rows + 1))
        self.assertNotEqual(self.map_column(app, 0)[100], MARK)
        # A press on row 240: that row's first byte comes to the top, and the frame follows.
        app.click_control("MapStrip", dx=8, dy=240)
        expected = (240 * SIZE + MAP_ROWS - 1) // MAP_ROWS
        wait_until(lambda: self.view(app)[1] == expected, what="the view at row 240")
        wait_until(lambda: self.map_column(app, 0)[240] == MARK, what="the frame at row 240")
        self.assertNotEqual(self.map_column(app, 0)[0], MARK)
        # A drag down the map takes the view along.
        app.drag(self.map_points(app, (240, 300, 360)))
        wait_until(lambda: self.view(app)[1] == (360 * SIZE + MAP_ROWS - 1) // MAP_ROWS, what="the view at row 360")

    def map_points(self, app, rows):
        """Window points (menu bar included) in the middle of map rows."""
        x, y, w, _ = app.place("MapStrip")
        return [(x + w // 2, y + r + MENU_HEIGHT) for r in rows]

    def test_f3_shift_f3_and_f4_move_to_the_fonts_and_guess_the_width(self):
        app = self.start(self.program_path(self.fixture("fonts.bin", fonts_in_noise())))
        self.assertEqual(app.menu_items("Find"), ["Next bitmap", "Previous bitmap", "Guess width"])
        self.scanned(app)

        def at_font(k):
            """The font in view at its width, from the start of one of its rows."""
            at, width = FONTS[k]
            shown_width, first = self.view(app)
            return shown_width == width and at - SLICE < first <= at and (at - first) % width == 0

        app.key("F3")
        wait_until(lambda: at_font(0), what="the first font in view")
        # The map's frame follows the view to the font's row.
        row = self.view(app)[1] * MAP_ROWS // SIZE
        wait_until(lambda: self.map_column(app, 0)[row] == MARK, what="the frame at the font's row")
        self.assertNotEqual(self.map_column(app, 0)[0], MARK)
        self.assertTrue(app.status().startswith("bitmap at %d, width 2" % self.view(app)[1]), app.status())
        # F3 with the focus in a text field: the key is the window's.
        app.click_control("DispField")
        app.key("F3")
        wait_until(lambda: at_font(1), what="the second font in view")
        last = self.view(app)
        app.menu("Find/Next bitmap")
        wait_until(lambda: app.status() == "no bitmap after this one", what="no further bitmap told")
        self.assertEqual(self.view(app), last)
        app.key("shift+F3")
        wait_until(lambda: at_font(0), what="back at the first font")
        app.key("shift+F3")
        wait_until(lambda: app.status() == "no bitmap before this one", what="no earlier bitmap told")
        # F4 at width 1 on the two-byte font: width 2, and the best three told.
        app.click_control("WidthScroll", dx=5)  # the left arrow: width 1
        wait_until(lambda: self.view(app)[0] == 1, what="width 1")
        app.type_into("DispField", str(FONTS[0][0]))
        app.click_control("DispGoButton")
        wait_until(lambda: self.view(app) == (1, FONTS[0][0]), what="the font's first byte at width 1")
        app.key("F4")
        wait_until(lambda: self.view(app)[0] == 2, what="width 2 guessed")
        self.assertRegex(app.status(), r"^best widths: 2 \(0\.\d\d\), \d+ \(0\.\d\d\), \d+ \(0\.\d\d\)$")

    def test_f3_goes_to_a_cursor_behind_its_header_and_past_a_colour_icon(self):
        # The icon's glyphs are colour pixels: no bitmap, and quiet on the
        # map. The cursor is found by its header: its first row at the top,
        # its width in bytes, and bright on the map.
        app = self.start(self.program_path(self.fixture("pictures.bin", pictures_in_noise())))
        self.scanned(app)
        app.key("F3")
        wait_until(lambda: self.view(app)[0] == 4 and CURSOR_PIXELS - 4 < self.view(app)[1] <= CURSOR_PIXELS,
                   what="the cursor at width 4")
        self.assertTrue(app.status().startswith("bitmap at %d, width 4, score 1.00" % CURSOR_PIXELS), app.status())
        column = self.map_column(app, 8)
        r, g, _ = column[(CURSOR_PIXELS + 100) * MAP_ROWS // PICTURES_SIZE]
        self.assertGreater(r + g, 2 * 150, "the cursor's row is bright")
        for at in (ICON_AT, ICON_AT + 8000):
            self.assertEqual(column[at * MAP_ROWS // PICTURES_SIZE], QUIET, "the icon's rows are quiet")
        # F4 at another width within the cursor: its header's width first.
        app.click_control("WidthScroll", dx=5)  # the left arrow: width 3
        wait_until(lambda: self.view(app)[0] == 3, what="width 3")
        app.type_into("DispField", str(CURSOR_PIXELS + 8))
        app.click_control("DispGoButton")  # its row; the offset stays
        wait_until(lambda: self.view(app)[0] == 3 and CURSOR_PIXELS <= self.view(app)[1] < CURSOR_PIXELS + 16,
                   what="a row of the cursor first at width 3")
        first = self.view(app)[1]
        app.key("F4")
        wait_until(lambda: self.view(app)[0] == 4, what="the cursor's width guessed")
        self.assertRegex(app.status(), r"^best widths: 4 \(1\.00\), \d+ \(\d\.\d\d\), \d+ \(\d\.\d\d\)$")
        self.assertEqual(self.view(app)[1], first)
        app.key("F3")
        wait_until(lambda: app.status() == "no bitmap after this one", what="no further bitmap told")

    def test_f3_on_the_bundled_sample_goes_to_its_fonts(self):
        # What a newcomer meets first: the sample's fonts (from its second
        # kilobyte on, at width 1) are the first bitmap F3 finds.
        with open(os.path.join(harness.SOURCE, "samples", "sprites.bin"), "rb") as f:
            sample = f.read()
        app = self.start(self.program_path(self.fixture("sprites.bin", sample)))
        self.scanned(app)
        app.key("F3")
        wait_until(lambda: self.view(app)[0] == 1 and 0 < self.view(app)[1] <= 1024,
                   what="the sample's fonts at width 1")
        self.assertTrue(app.status().startswith("bitmap at %d, width 1" % self.view(app)[1]), app.status())

    def test_the_window_answers_while_a_large_file_is_scored(self):
        # 1 GiB of random bytes, the first 64 MiB thick with small fonts (one
        # in every 4 KiB): their thousands of regions take seconds to settle,
        # however many processors score the rest.
        path = os.path.join(self.dir, "large.bin")
        block = random.Random(5).randbytes(16 << 20)
        fonts = [font(1, 85, seed) for seed in range(16)]
        dense = bytearray(block)
        for k, at in enumerate(range(0, len(dense), 4096)):
            dense[at:at + len(fonts[k % 16])] = fonts[k % 16]
        with open(path, "wb") as f:
            for n in range(64):
                f.write(dense if n < 4 else block)
        app = self.start(self.program_path(path))
        app.menu("x2")
        app.wait_title("Vexelor, sprsize:1 disp:0 zoom:2")
        self.assertEqual(self.map_row(app, MAP_ROWS - 1), UNSCORED, "the zoom acted before the scoring ended")
        wait_until(lambda: self.map_row(app, MAP_ROWS - 1) != UNSCORED, timeout=60, what="the scoring to end")
        self.assertEqual(self.map_row(app, MAP_ROWS - 1), QUIET)


if __name__ == "__main__":
    harness.main()
