"""Both programs at the display scales k = 1, 2 and 3: the window is k times
its stated size, the canvas shows every picture pixel as a crisp k x k block,
each control acts where it is shown, the mouse is read in picture pixels (a
selection saves the same bytes at every k), and no text reaches outside its
control.

The scenarios (Scenarios) are written once. On Linux the desktop's Xft.dpi
(set with xrdb) or VEXELOR_SCALE chooses k (1, 2 and 3); under Wine the
prefix's LogPixels (96, 144 and 192 DPI: k = 1, 2 and 2), in a prefix of its
own so that the other tests keep 96."""

import os
import re
import subprocess

import harness
from harness import wait_until

# A picture with detail in every column: bytes that differ from row to row.
DATA = bytes((i * 73 + (i >> 3) * 29 + 0x5A) & 0xFF for i in range(4000))


class Scenarios:
    """The scenarios; each platform's binding below provides:
    scales: the scales it shows; start_at(k, *args, binary): a program started
    at scale k; screen_of(app, x, y): the screen point of a point of the
    control area (below the menu bar) at the program's stated coordinates;
    inner_size(app): the window's inner size, menu bar included."""

    def places(self, app):
        """Every control's (x, y, w, h) on the screen: its published place, at scale k."""
        out = {}
        for name, (_, x, y, w, h) in app.layout().items():
            sx, sy = self.screen_of(app, x, y)
            out[name] = (sx, sy, w * app.k, h * app.k)
        return out

    def click_at(self, app, name, dx=None, dy=None):
        """Clicks a control where it is shown (its centre unless offsets in screen pixels are given)."""
        x, y, w, h = self.places(app)[name]
        self.x.run("xdotool", "mousemove", str(x + (w // 2 if dx is None else dx)),
                   str(y + (h // 2 if dy is None else dy)), "click", "1")

    def screen_canvas(self, app):
        x, y = self.screen_of(app, 0, 0)
        return self.x.grab(x, y, harness.CANVAS_W * app.k, harness.CANVAS_H * app.k)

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
                got = shot[at:at + row * k]
                if got != scaled:
                    x = next(i for i in range(0, row * k, 3) if got[i:i + 3] != scaled[i:i + 3]) // 3
                    self.fail("k=%d: screen pixel (%d, %d) is %s, expected %s (picture pixel (%d, %d))"
                              % (k, x, y * k + j, tuple(got[x * 3:x * 3 + 3]), tuple(scaled[x * 3:x * 3 + 3]),
                                 x // k, y))

    def stop_app(self, app):
        app.kill()
        self.apps.remove(app)

    # --- the scenarios -----------------------------------------------------------

    def test_window_and_canvas_at_each_scale(self):
        data = self.program_path(self.fixture("data.bin", DATA))
        for k in self.scales:
            with self.subTest(k=k):
                app = self.start_at(k, data)
                self.assertEqual(self.inner_size(app), (660 * k, 610 * k))
                self.assert_blocks(app, harness.picture(DATA, width=1))
                self.stop_app(app)

    def test_compact_viewer_window_and_canvas_at_each_scale(self):
        expected = None
        for k in self.scales:
            with self.subTest(k=k):
                app = self.start_at(k, binary=self.compact_binary)
                self.assertEqual(self.inner_size(app), (660 * k, 600 * k))
                if expected is None:  # the picture as shown at scale 1
                    wait_until(lambda: self.screen_canvas(app) == self.screen_canvas(app), what="a still canvas")
                    expected = self.screen_canvas(app)
                self.assert_blocks(app, expected)
                self.stop_app(app)

    def test_each_control_acts_where_it_is_shown(self):
        data = self.program_path(self.fixture("data.bin", DATA))
        for k in self.scales[1:]:
            with self.subTest(k=k):
                app = self.start_at(k, data)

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
                self.assertEqual(value("scroll", "RowScroll").split(",")[0], "1")
                # Each check box, on and off again.
                for name in ("GridCheck", "ColumnsCheck", "InvertCheck", "AlignCheck"):
                    for _ in range(2):
                        acts("check", name, dx=8 * k)
                # The spin boxes' arrows (the right end of the box): the offset's lower
                # one (it starts at the top of its range), the grid boxes' upper ones.
                for name, dy in (("OffsetSpin", 17 * k), ("GridXSpin", 3 * k), ("GridYSpin", 3 * k)):
                    acts("spin", name, dx=app.place(name)[2] * k - 4 * k, dy=dy)
                self.assertEqual(value("spin", "GridXSpin").split(",")[0], "9")
                # The displacement field and its ">" button.
                offset = int(value("spin", "OffsetSpin").split(",")[0])
                self.click_at(app, "DispField", dx=10 * k)
                self.x.key("Home", "shift+End")
                self.x.type("16")
                self.click_at(app, "DispGoButton")
                app.wait_title(re.compile(" disp:%d " % (16 + offset)))
                self.stop_app(app)

    def test_a_drag_selection_saves_the_same_bytes_at_scale_2(self):
        saved = {}
        for k in (1, 2):
            with self.subTest(k=k):
                folder = os.path.join(self.dir, "k%d" % k)
                os.mkdir(folder)
                rom = os.path.join(folder, "game.rom")
                with open(rom, "wb") as f:
                    f.write(DATA)
                app = self.start_at(k)
                app.drop([rom])
                wait_until(lambda: app.state().get("scroll:%d" % app.ids["RowScroll"], "").split(",")[2:3]
                           == [str(len(DATA))], what="the file to load")
                for width in (2, 3, 4):  # one press per poll of the keys
                    app.key("Right")
                    app.wait_title("Vexelor, sprsize:%d disp:0 zoom:1" % width)
                # Picture pixels (3, 5) to (21, 40); at k = 2 the pointer lies in the
                # last screen pixel of each block, which still counts as that pixel.
                points = [tuple(v + k - 1 for v in self.screen_of(app, x, y)) for x, y in [(3, 5), (10, 20), (21, 40)]]
                self.x.run("xdotool", "mousemove", str(points[0][0]), str(points[0][1]), "mousedown", "1")
                for x, y in points[1:]:
                    self.x.run("xdotool", "sleep", "0.05", "mousemove", str(x), str(y))
                self.x.run("xdotool", "sleep", "0.05", "mouseup", "1")
                app.wait_state("status", "x:3 y:5 w:2 h:35")
                app.menu("Save selected")
                path = rom + ".000"
                wait_until(lambda: os.path.isfile(path) and os.path.getsize(path) > 0, what=path)
                with open(path, "rb") as f:
                    saved[k] = f.read()
                self.stop_app(app)
        self.assertEqual(saved[2], saved[1])

    def test_no_text_reaches_outside_its_control(self):
        for binary in (self.binary, self.compact_binary):
            for k in self.scales:
                with self.subTest(program=os.path.basename(binary), k=k):
                    app = self.start_at(k, binary=binary)
                    left, top = self.screen_of(app, 0, 520)
                    width, height = 660 * k, 40 * k
                    band = self.x.grab(left, top, width, height)
                    inside = [(x - left, y - top, x - left + w, y - top + h) for x, y, w, h in self.places(app).values()]
                    stray = []
                    for yy in range(height):
                        for xx in range(width):
                            i = (yy * width + xx) * 3
                            if max(band[i:i + 3]) >= 96:
                                continue  # not ink
                            if not any(x0 <= xx < x1 and y0 <= yy < y1 for x0, y0, x1, y1 in inside):
                                stray.append((xx, yy + 520 * k))
                    self.assertEqual(stray[:10], [], "%d dark pixels outside every control" % len(stray))
                    self.stop_app(app)


class LinuxScale:
    """k from the desktop's Xft.dpi (xrdb) or VEXELOR_SCALE."""
    scales = (1, 2, 3)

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

    def start_at(self, k, *args, binary=None, **setting):
        """The program started at scale k: with Xft.dpi at k times 96, or as the setting says."""
        self.set_scale(**(setting or {"dpi": 96 * k}))
        app = self.start(*args, binary=binary)
        app.k = k
        self.assertEqual(app.state().get("scale"), str(k))
        return app

    def screen_of(self, app, x, y):
        gx, gy = app.origin()
        return gx + x * app.k, gy + (y + harness.MENU_HEIGHT) * app.k

    def inner_size(self, app):
        return self.x.geometry(app.wid)[2:]

    def test_xft_dpi_and_the_variable_choose_the_scale(self):
        cases = [  # (Xft.dpi, VEXELOR_SCALE, k)
            (None, None, 1), (96, None, 1), (120, None, 1), (144, None, 2), (192, None, 2), (288, None, 3),
            (96, "2", 2), (288, "1", 1), (None, "3", 3), (192, "0", 2), (192, "x", 2),
        ]
        for dpi, override, k in cases:
            with self.subTest(dpi=dpi, override=override):
                app = self.start_at(k, dpi=dpi, override=override)
                self.assertEqual(self.inner_size(app), (660 * k, 610 * k))
                self.stop_app(app)


    def test_canvas_without_shared_memory(self):
        """A display on another machine shares no memory with the program: the
        picture then travels through the connection, and is just as exact."""
        data = self.program_path(self.fixture("data.bin", DATA))
        self.x = harness.XServer(3000, 2400, without=("MIT-SHM",))
        try:
            self.assertNotIn("MIT-SHM", self.x.run("xdpyinfo"))
            for k in (1, 2):
                with self.subTest(k=k):
                    app = self.start_at(k, data)
                    self.assert_blocks(app, harness.picture(DATA, width=1))
                    self.stop_app(app)
        finally:
            for app in self.apps:
                app.kill()
            self.x.stop()
            del self.x  # the class's server again


class WineScale:
    """k from the Wine prefix's LogPixels; the prefix is this file's own."""
    scales = (1, 2)
    dpi_of_scale = {1: 96, 2: 192}
    dpi = None

    @classmethod
    def setUpClass(cls):
        cls.set_dpi(96)
        cls.open_session()

    @classmethod
    def open_session(cls):
        cls.session = winharness.WineSession(screen=(3000, 2400))  # room for the window at twice its size
        cls.x = cls.session.x

    @classmethod
    def set_dpi(cls, dpi):
        """The prefix's DPI, for programs started afterwards (no session may be running)."""
        winharness.prepare()
        env = winharness.wine_env()
        env.pop("DISPLAY", None)
        quiet = dict(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        subprocess.run(["wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                        "/d", str(dpi), "/f"], check=True, timeout=120, **quiet)
        subprocess.run(["wineserver", "-w"], timeout=120, env=env)
        cls.dpi = dpi

    def start_at(self, k, *args, binary=None, dpi=None):
        dpi = dpi or self.dpi_of_scale[k]
        if dpi != type(self).dpi:
            type(self).session.stop()
            type(self).set_dpi(dpi)
            type(self).open_session()
        app = self.start(*args, binary=binary)
        app.k = k
        self.assertEqual(app.state().get("scale"), str(k))
        return app

    def screen_of(self, app, x, y):
        cx, cy = app.client_origin
        return cx + x * app.k, cy + y * app.k

    def inner_size(self, app):
        return app.inner_size()

    def test_150_percent_rounds_to_scale_2(self):
        app = self.start_at(2, dpi=144)
        self.assertEqual(self.inner_size(app), (1320, 1220))
        self.stop_app(app)


if harness.WINDOWS:
    import winharness
    winharness.PREFIX += "-scaled"
    Platform = WineScale
else:
    Platform = LinuxScale


class DisplayScaleTest(Platform, Scenarios, harness.GuiTest):
    compact_binary = harness.VEXELOR_JPEG


if __name__ == "__main__":
    harness.main()
