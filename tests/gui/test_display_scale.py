"""Both programs at the display scales 1, 2 and 3: the desktop's Xft.dpi
(set with xrdb) or VEXELOR_SCALE chooses k; the window is k times its stated
size, the canvas shows every picture pixel as a crisp k x k block, each
control acts where it is shown, the mouse is read in picture pixels, and no
text reaches outside its control."""

import os
import re
import unittest

import harness
from harness import wait_until

# A picture with detail in every column: bytes that differ from row to row.
DATA = bytes((i * 73 + (i >> 3) * 29 + 0x5A) & 0xFF for i in range(4000))


@unittest.skipIf(harness.WINDOWS, "the scale is set here through the X desktop's Xft.dpi, which the Win32 "
                 "build does not read (Windows' own is the prefix's LogPixels)")
class DisplayScaleTest(harness.GuiTest):

    @classmethod
    def setUpClass(cls):
        cls.x = harness.XServer(3000, 2400)  # room for the window at 3 times its size

    def set_scale(self, dpi=None, override=None):
        """The desktop's Xft.dpi (None: no such resource) and VEXELOR_SCALE (None: unset)."""
        if dpi is None:
            self.x.run("xrdb", "-remove")
        else:
            self.x.run("xrdb", "-nocpp", "-load", input=("Xft.dpi: %s\n" % dpi).encode())
        if override is None:
            self.x.env.pop("VEXELOR_SCALE", None)
        else:
            self.x.env["VEXELOR_SCALE"] = override

    def tearDown(self):
        super().tearDown()
        self.set_scale()

    def start_at(self, k, *args, binary=None, **scale):
        self.set_scale(**scale)
        app = self.start(*args, binary=binary)
        app.k = k
        self.assertEqual(app.state().get("scale"), str(k))
        return app

    def places(self, app):
        """Every control's (x, y, w, h) on screen, relative to the window: the
        places the program publishes (at scale 1, below the menu bar) times k."""
        out = {}
        for name, (_, x, y, w, h) in app.layout().items():
            if name != "CanvasView":
                out[name] = tuple(v * app.k for v in (x, y + harness.MENU_HEIGHT, w, h))
        return out

    def click_at(self, app, name, dx=None, dy=None):
        """Clicks a control where it is shown (its centre unless offsets in screen pixels are given)."""
        x, y, w, h = self.places(app)[name]
        app.click(x + (w // 2 if dx is None else dx), y + (h // 2 if dy is None else dy))

    def screen_canvas(self, app):
        gx, gy = app.origin()
        k = app.k
        return self.x.grab(gx, gy + harness.MENU_HEIGHT * k, harness.CANVAS_W * k, harness.CANVAS_H * k)

    def assert_blocks(self, app, expected):
        """The canvas on screen is the expected picture with every pixel a k x k block."""
        k = app.k
        wait_until(lambda: self.screen_canvas(app) == self.screen_canvas(app), what="a still canvas")
        shot = self.screen_canvas(app)
        row = harness.CANVAS_W * 3
        for y in range(harness.CANVAS_H):
            line = expected[y * row:(y + 1) * row]
            scaled = b"".join(line[i:i + 3] * k for i in range(0, row, 3))
            for j in range(k):
                at = (y * k + j) * row * k
                if shot[at:at + row * k] != scaled:
                    got = shot[at:at + row * k]
                    x = next(i for i in range(0, row * k, 3) if got[i:i + 3] != scaled[i:i + 3]) // 3
                    self.fail("k=%d: screen pixel (%d, %d) is %s, expected %s (picture pixel (%d, %d))"
                              % (k, x, y * k + j, tuple(got[x * 3:x * 3 + 3]), tuple(scaled[x * 3:x * 3 + 3]),
                                 x // k, y))

    # --- the tests ---------------------------------------------------------------

    def test_window_and_canvas_follow_the_desktop_scale_and_the_override(self):
        data = self.fixture("data.bin", DATA)
        cases = [  # (Xft.dpi, VEXELOR_SCALE, k)
            (None, None, 1), (96, None, 1), (120, None, 1), (144, None, 2), (192, None, 2), (288, None, 3),
            (96, "2", 2), (288, "1", 1), (None, "3", 3), (192, "0", 2), (192, "x", 2),
        ]
        for dpi, override, k in cases:
            with self.subTest(dpi=dpi, override=override):
                app = self.start_at(k, data, dpi=dpi, override=override)
                self.assertEqual(app.inner_size() if hasattr(app, "inner_size") else self.x.geometry(app.wid)[2:],
                                 (660 * k, 610 * k))
                self.assert_blocks(app, harness.picture(DATA, width=1))
                app.kill()
                self.apps.remove(app)

    def test_compact_viewer_window_and_canvas_at_each_scale(self):
        expected = None
        for k in (1, 2, 3):
            with self.subTest(k=k):
                app = self.start_at(k, binary=harness.VEXELOR_JPEG, dpi=96 * k)
                self.assertEqual(self.x.geometry(app.wid)[2:], (660 * k, 600 * k))
                if expected is None:  # the picture as shown at scale 1
                    app.wait_idle()
                    expected = app.canvas()
                self.assert_blocks(app, expected)
                app.kill()
                self.apps.remove(app)

    def test_each_control_acts_where_it_is_shown(self):
        data = self.fixture("data.bin", DATA)
        for k in (2, 3):
            with self.subTest(k=k):
                app = self.start_at(k, data, dpi=96 * k)

                def value(kind, name):
                    return app.state()["%s:%d" % (kind, app.ids[name])]

                def acts(kind, name, dx=None, dy=None):
                    before = value(kind, name)
                    self.click_at(app, name, dx, dy)
                    wait_until(lambda: value(kind, name) != before, what="%s to change (k=%d)" % (name, k))

                # The scroll bars' far arrows (the last square of each bar).
                x, y, w, h = self.places(app)["WidthScroll"]
                acts("scroll", "WidthScroll", dx=w - h // 2)
                app.wait_title("Vexelor, sprsize:2 disp:0 zoom:1")
                x, y, w, h = self.places(app)["RowScroll"]
                acts("scroll", "RowScroll", dy=h - w // 2)
                self.assertEqual(app.scroll("RowScroll")[0], 1)
                # Each check box, on and off again.
                for name in ("GridCheck", "ColumnsCheck", "InvertCheck", "AlignCheck"):
                    for _ in range(2):
                        acts("check", name, dx=8 * k)
                # The spin boxes' up arrows (the right end of the box, upper half).
                for name in ("OffsetSpin", "GridXSpin", "GridYSpin"):
                    acts("spin", name, dx=app.place(name)[2] * k - 4 * k, dy=3 * k)
                self.assertEqual(value("spin", "GridXSpin").split(",")[0], "9")
                # The displacement field and its ">" button.
                offset = int(value("spin", "OffsetSpin").split(",")[0])
                self.click_at(app, "DispField", dx=10 * k)
                self.x.key("ctrl+a")
                self.x.type("16")
                self.click_at(app, "DispGoButton")
                app.wait_title(re.compile(" disp:%d " % (16 + offset)))
                app.kill()
                self.apps.remove(app)

    def test_a_drag_selection_saves_the_same_bytes_at_scale_2(self):
        saved = {}
        for k in (1, 2):
            with self.subTest(k=k):
                folder = os.path.join(self.dir, "k%d" % k)
                os.mkdir(folder)
                rom = os.path.join(folder, "game.rom")
                with open(rom, "wb") as f:
                    f.write(DATA)
                app = self.start_at(k, dpi=96 * k)
                app.drop([rom])
                wait_until(lambda: app.scroll("RowScroll")[2] == len(DATA), what="the file to load")
                for width in (2, 3, 4):  # one press per poll of the keys
                    app.key("Right")
                    app.wait_title("Vexelor, sprsize:%d disp:0 zoom:1" % width)
                # Picture pixels (3, 5) to (21, 40); at k = 2 the pointer lies in the
                # second screen pixel of each block, which still counts as that pixel.
                points = [(3, 5), (10, 20), (21, 40)]
                app.drag([(x * k + k - 1, (y + harness.MENU_HEIGHT) * k + k - 1) for x, y in points])
                app.wait_state("status", "x:3 y:5 w:2 h:35")
                app.menu("Save selected")
                path = rom + ".000"
                wait_until(lambda: os.path.isfile(path), what=path)
                with open(path, "rb") as f:
                    saved[k] = f.read()
                app.kill()
                self.apps.remove(app)
        self.assertTrue(saved[1])
        self.assertEqual(saved[2], saved[1])

    def test_no_text_reaches_outside_its_control(self):
        for binary in (harness.VEXELOR, harness.VEXELOR_JPEG):
            for k in (1, 2, 3):
                with self.subTest(program=os.path.basename(binary), k=k):
                    app = self.start_at(k, binary=binary, dpi=96 * k)
                    places = self.places(app)
                    gx, gy = app.origin()
                    top, bottom = (harness.MENU_HEIGHT + 520) * k, (harness.MENU_HEIGHT + 560) * k
                    width = 660 * k
                    band = self.x.grab(gx, gy + top, width, bottom - top)
                    inside = [(x, y - top, x + w, y - top + h) for x, y, w, h in places.values()]
                    stray = []
                    for yy in range(bottom - top):
                        for xx in range(width):
                            i = (yy * width + xx) * 3
                            if max(band[i:i + 3]) >= 96:
                                continue  # not ink
                            if not any(x0 <= xx < x1 and y0 <= yy < y1 for x0, y0, x1, y1 in inside):
                                stray.append((xx, yy + top))
                    self.assertEqual(stray[:10], [], "%d dark pixels outside every control" % len(stray))
                    app.kill()
                    self.apps.remove(app)


if __name__ == "__main__":
    harness.main()
