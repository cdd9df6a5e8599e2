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
    inner_size(app): the window's inner size, menu bar included;
    start_on_small_screen(*args): a program started where the desktop's scale
    is 2 but the screen cannot hold the window at twice its size;
    control_area_height(app): the height of the window's inner area below
    the menu bar, where the canvas, the controls and the status bar lie."""

    def places(self, app):
        """Every control's (x, y, w, h) on the screen: its published place, at scale k."""
        out = {}
        for name, (_, x, y, w, h) in app.layout().items():
            sx, sy = self.screen_of(app, x, y)
            out[name] = (sx, sy, w * app.k, h * app.k)
        return out

    def assert_map_in_place(self, app):
        """The map right of the row scroll bar at k times its place: the first
        481 of DATA's 4000 bytes in view, so the frame runs down both sides of
        its top rows (0 .. 57) and not through them."""
        x, y, w, h = self.places(app)["MapStrip"]
        self.assertEqual((w, h), (16 * app.k, harness.CANVAS_H * app.k))
        self.assertLessEqual(x + w, self.screen_of(app, harness.WINDOW_W, 0)[0])
        mark = (255, 48, 48)
        row = y + 20 * app.k
        wait_until(lambda: tuple(self.x.grab(x, row, 1, 1)) == mark, what="the map's frame")
        column = self.x.grab(x, row, w, 1)
        for i in range(app.k):
            self.assertEqual(tuple(column[3 * i:3 * i + 3]), mark)
            self.assertEqual(tuple(column[3 * (w - 1 - i):3 * (w - i)]), mark)
        self.assertNotEqual(tuple(column[3 * (w // 2):3 * (w // 2) + 3]), mark)

    def click_at(self, app, name, dx=None, dy=None):
        """Clicks a control where it is shown (its centre unless offsets in screen pixels are given)."""
        x, y, w, h = self.places(app)[name]
        self.x.run("xdotool", "mousemove", str(x + (w // 2 if dx is None else dx)),
                   str(y + (h // 2 if dy is None else dy)), "click", "1")

    @staticmethod
    def value(app, kind, name):
        """What the program publishes of a control: "check", "spin" or "scroll"."""
        return app.state()["%s:%d" % (kind, app.ids[name])]

    def assert_acts(self, app, kind, name, dx=None, dy=None):
        """A click on a control where it is shown changes what it holds."""
        before = self.value(app, kind, name)
        self.click_at(app, name, dx, dy)
        wait_until(lambda: self.value(app, kind, name) != before, what="%s to change (k=%d)" % (name, app.k))

    def go_to(self, app, displacement):
        """The displacement typed into its field and its ">" button clicked,
        where they are shown."""
        self.click_at(app, "DispField", dx=10 * app.k)
        self.x.key("Home", "shift+End")
        self.x.type(str(displacement))
        self.click_at(app, "DispGoButton")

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

    def load_by_drop(self, app, path):
        app.drop([path])
        wait_until(lambda: app.state().get("scroll:%d" % app.ids["RowScroll"], "").split(",")[2:3]
                   == [str(os.path.getsize(path))], what="the file to load")

    def drag_on_canvas(self, app, points, within=0):
        """A drag with the left button through picture pixels, the pointer
        within pixels right of and below each block's corner."""
        screen = [tuple(v + within for v in self.screen_of(app, x, y)) for x, y in points]
        self.x.run("xdotool", "mousemove", str(screen[0][0]), str(screen[0][1]), "mousedown", "1")
        for x, y in screen[1:]:
            self.x.run("xdotool", "sleep", "0.05", "mousemove", str(x), str(y))
        self.x.run("xdotool", "sleep", "0.05", "mouseup", "1")

    def stop_app(self, app):
        app.kill()
        self.apps.remove(app)

    # --- the scenarios -----------------------------------------------------------

    def test_window_and_canvas_at_each_scale(self):
        data = self.program_path(self.fixture("data.bin", DATA))
        for k in self.scales:
            with self.subTest(k=k):
                app = self.start_at(k, data)
                self.assertEqual(self.inner_size(app), (harness.WINDOW_W * k, 610 * k))
                self.assert_blocks(app, harness.picture(DATA, width=1))
                self.assert_map_in_place(app)
                self.stop_app(app)

    def test_compact_viewer_window_and_canvas_at_each_scale(self):
        expected = None
        for k in self.scales:
            with self.subTest(k=k):
                app = self.start_at(k, binary=self.compact_binary)
                self.assertEqual(self.inner_size(app), (harness.COMPACT_WINDOW_W * k, 600 * k))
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
                # The scroll bars' far arrows (the last square of each bar).
                x, y, w, h = self.places(app)["WidthScroll"]
                self.assert_acts(app, "scroll", "WidthScroll", dx=w - h // 2)
                app.wait_title("Vexelor, sprsize:2 disp:0 zoom:1")
                x, y, w, h = self.places(app)["RowScroll"]
                self.assert_acts(app, "scroll", "RowScroll", dy=h - w // 2)
                self.assertEqual(self.value(app, "scroll", "RowScroll").split(",")[0], "1")
                # Each check box, on and off again.
                for name in ("GridCheck", "ColumnsCheck", "InvertCheck", "AlignCheck"):
                    for _ in range(2):
                        self.assert_acts(app, "check", name, dx=8 * k)
                # The spin boxes' arrows (the right end of the box): the offset's lower
                # one (it starts at the top of its range), the grid boxes' upper ones.
                for name, dy in (("OffsetSpin", 17 * k), ("GridXSpin", 3 * k), ("GridYSpin", 3 * k)):
                    self.assert_acts(app, "spin", name, dx=app.place(name)[2] * k - 4 * k, dy=dy)
                self.assertEqual(self.value(app, "spin", "GridXSpin").split(",")[0], "9")
                # The displacement field and its ">" button.
                offset = int(self.value(app, "spin", "OffsetSpin").split(",")[0])
                self.go_to(app, 16)
                app.wait_title(re.compile(" disp:%d " % (16 + offset)))
                self.stop_app(app)

    def test_a_screen_too_small_for_its_scale_shows_the_window_at_scale_1(self):
        """A desktop at twice 100 % on a screen that cannot hold the window at
        twice its size (1920 x 1080, as many laptops are): the window opens at
        scale 1, its canvas in blocks of one pixel, and the controls of the
        lowest row act where they are shown, none of them under the status
        bar (whatever the system draws at its own scale, such as its menu
        bar, takes no room from them)."""
        at_100 = self.start_at(1)
        controls_height = self.control_area_height(at_100)
        self.stop_app(at_100)
        app = self.start_on_small_screen(self.program_path(self.fixture("data.bin", DATA)))
        self.assertEqual(app.state().get("scale"), "1")
        self.assertEqual(self.control_area_height(app), controls_height)
        self.assert_blocks(app, harness.picture(DATA, width=1))
        for name in ("InvertCheck", "AlignCheck"):
            self.assert_acts(app, "check", name, dx=6)
        self.assert_acts(app, "spin", "GridYSpin", dx=app.place("GridYSpin")[2] - 4, dy=3)
        self.go_to(app, 16)
        app.wait_title(re.compile(" disp:16 "))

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
                self.load_by_drop(app, rom)
                for width in (2, 3, 4):  # one press per poll of the keys
                    app.key("Right")
                    app.wait_title("Vexelor, sprsize:%d disp:0 zoom:1" % width)
                # Picture pixels (3, 5) to (21, 40); at k = 2 the pointer lies in the
                # last screen pixel of each block, which still counts as that pixel.
                self.drag_on_canvas(app, [(3, 5), (10, 20), (21, 40)], within=k - 1)
                app.wait_state("status", "x:3 y:5 w:2 h:35")
                app.menu("Save selected")
                path = rom + ".000"
                wait_until(lambda: os.path.isfile(path) and os.path.getsize(path) > 0, what=path)
                with open(path, "rb") as f:
                    saved[k] = f.read()
                self.stop_app(app)
        self.assertEqual(saved[2], saved[1])

    def assert_menu_texts_inside_items(self, app):
        """Every pixel of the menu bar that is not its ground lies inside an
        item (a band of 2k pixels along the bar's sides left out: its frame,
        where the toolkit draws one)."""
        bx, by, bw, bh = self.menu_bar_rect(app)
        edge = 2 * app.k
        bx, by, bw, bh = bx + edge, by + edge, bw - 2 * edge, bh - 2 * edge
        strip = self.x.grab(bx, by, bw, bh)
        pixels = [tuple(strip[i:i + 3]) for i in range(0, len(strip), 3)]
        ground = max(set(pixels), key=pixels.count)
        boxes = [(x - bx, y - by, x - bx + w, y - by + h) for x, y, w, h in self.menu_boxes(app).values()]
        stray = [(i % bw, i // bw) for i, p in enumerate(pixels)
                 if sum(abs(a - b) for a, b in zip(p, ground)) > 60
                 and not any(x0 <= i % bw < x1 and y0 <= i // bw < y1 for x0, y0, x1, y1 in boxes)]
        self.assertEqual(stray[:10], [], "k=%d: %d pixels of text outside the menu items" % (app.k, len(stray)))

    def darkest_in_menu_item(self, app, name):
        """The darkest pixel inside a menu item, the bar's frame left out."""
        x, y, w, h = self.menu_boxes(app)[name]
        edge = 2 * app.k
        shot = self.x.grab(x, y + edge, w, h - 2 * edge)
        return min(sum(shot[i:i + 3]) for i in range(0, len(shot), 3))

    def assert_no_stray_ink(self, app):
        """No dark pixel of the band of controls below the canvas lies outside every control."""
        k = app.k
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
        self.assertEqual(stray[:10], [], "k=%d: %d dark pixels outside every control" % (k, len(stray)))

    def test_the_menu_bar_follows_the_scale(self):
        """The menu bar is k times as high as at scale 1, none of its text lies
        outside its item, "Save selected" is greyed until there is a selection,
        and the items act where they are shown."""
        height_at_1 = None
        for k, setting in self.menu_scales:
            with self.subTest(k=k, **setting):
                folder = os.path.join(self.dir, "k%d-%s" % (k, setting.get("dpi", "")))
                os.mkdir(folder)
                rom = os.path.join(folder, "game.rom")
                with open(rom, "wb") as f:
                    f.write(DATA)
                app = self.start_at(k, **setting)
                self.load_by_drop(app, rom)  # "Save selected" names its files after a dropped file
                height = self.menu_bar_height(app)
                height_at_1 = height_at_1 or height  # the first is at k = 1
                self.assertEqual(height, k * height_at_1)
                self.assert_menu_texts_inside_items(app)
                self.assertFalse(app.menu_enabled("Save selected"))
                self.assertGreater(self.darkest_in_menu_item(app, "Save selected"),
                                   self.darkest_in_menu_item(app, "x8"), "Save selected is shown greyed")
                # A selection of the one byte wide column, eight pixels, then "Save selected".
                self.drag_on_canvas(app, [(0, 5), (4, 20), (7, 40)])
                wait_until(lambda: app.menu_enabled("Save selected"), what="a selection")
                wait_until(lambda: self.darkest_in_menu_item(app, "Save selected")
                           == self.darkest_in_menu_item(app, "x8"), what="Save selected shown as on")
                app.menu("Save selected")
                wait_until(lambda: os.path.isfile(rom + ".000") and os.path.getsize(rom + ".000") > 0,
                           what=rom + ".000")
                for zoom in (2, 8, 1):
                    app.menu("x%d" % zoom)
                    app.wait_title("Vexelor, sprsize:1 disp:0 zoom:%d" % zoom)
                app.menu("Project/Open..")
                app.press_in_dialog("^Please choose file to load$", "Escape")
                wait_until(lambda: not self.windows("^Please choose file to load$"), what="the dialog to close")
                if harness.WINDOWS:
                    self.check_menu_keys(app)
                self.stop_app(app)

    def test_no_text_reaches_outside_its_control(self):
        for binary in (self.binary, self.compact_binary):
            for k in self.scales:
                with self.subTest(program=os.path.basename(binary), k=k):
                    app = self.start_at(k, binary=binary)
                    self.assert_no_stray_ink(app)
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

    def control_area_height(self, app):
        return self.inner_size(app)[1] - harness.MENU_HEIGHT * app.k

    def start_on_small_screen(self, *args):
        """A program started at Xft.dpi 192 (scale 2) on a screen of 1920 x 1080
        of its own."""
        small = harness.XServer(1920, 1080)
        self.addCleanup(small.stop)
        self.x = small  # this test's only; the class's server again afterwards
        self.addCleanup(delattr, self, "x")
        small.run("xrdb", "-nocpp", "-load", input=b"Xft.dpi: 192\n")
        small.env.pop("VEXELOR_SCALE", None)
        app = self.start(*args)
        app.k = 1
        return app

    menu_scales = ((1, {}), (2, {}), (3, {}))

    def menu_bar_height(self, app):
        return int(app.state()["menubox:Project"].split(",")[3])

    def menu_bar_rect(self, app):
        gx, gy = app.origin()
        return gx, gy, harness.WINDOW_W * app.k, self.menu_bar_height(app)

    def menu_boxes(self, app):
        """{item: (x, y, w, h)} of the menu bar's items on the screen."""
        gx, gy = app.origin()
        return {key[len("menubox:"):]: tuple(int(v) + o for v, o in zip(value.split(","), (gx, gy, 0, 0)))
                for key, value in app.state().items() if key.startswith("menubox:")}

    def test_xft_dpi_and_the_variable_choose_the_scale(self):
        cases = [  # (Xft.dpi, VEXELOR_SCALE, k)
            (None, None, 1), (96, None, 1), (120, None, 1), (144, None, 2), (192, None, 2), (288, None, 3),
            (96, "2", 2), (288, "1", 1), (None, "3", 3), (192, "0", 2), (192, "x", 2),
        ]
        for dpi, override, k in cases:
            with self.subTest(dpi=dpi, override=override):
                app = self.start_at(k, dpi=dpi, override=override)
                self.assertEqual(self.inner_size(app), (harness.WINDOW_W * k, 610 * k))
                self.stop_app(app)


    def test_the_file_dialogs_follow_the_scale(self):
        """The open and save dialogs (FLTK's file chooser) are k times their
        size at k = 1, their texts too, like every other window of ours."""
        dialogs = (("Project/Open..", r"^Please choose file to load$"),
                   ("Project/Save image..", r"^Save PNG Image AS\.\.\.$"))
        sizes, inks = {}, {}
        for k in (1, 2):
            app = self.start_at(k)
            for item, title in dialogs:
                app.menu(item)
                box = app.dialog(title)
                app.wait_idle()
                x, y, w, h = self.x.geometry(box)
                sizes[k, item] = (w, h)
                # "Show:", the chooser's first label, at its top left.
                shot = self.x.grab(x, y, 60 * k, 30 * k)
                dark = [i // 3 // (60 * k) for i in range(0, len(shot), 3) if max(shot[i:i + 3]) < 96]
                self.assertTrue(dark, "no text at the top left of " + item)
                inks[k, item] = max(dark) - min(dark) + 1
                app.press_in_dialog(title, "Escape")
                app.dialog_gone(box)
            self.stop_app(app)
        for item, _ in dialogs:
            with self.subTest(item=item):
                self.assertEqual(sizes[2, item], tuple(2 * v for v in sizes[1, item]))
                self.assertAlmostEqual(inks[2, item], 2 * inks[1, item], delta=2)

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
    def open_session(cls, screen=(3000, 2400)):  # room for the window at twice its size
        cls.session = winharness.WineSession(screen=screen)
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

    def control_area_height(self, app):
        return app.client()[3]

    def start_on_small_screen(self, *args):
        """A program started at 144 DPI (scale 2) on a screen of 1920 x 1080, in
        a session of its own; the class's session comes back afterwards."""
        cls = type(self)
        cls.session.stop()
        cls.set_dpi(144)
        cls.open_session(screen=(1920, 1080))

        def back():
            cls.session.stop()
            cls.open_session()
        self.addCleanup(back)
        app = self.start(*args)
        app.k = 1
        return app

    menu_scales = ((1, {"dpi": 96}), (2, {"dpi": 144}), (2, {"dpi": 192}))

    def menu_bar_height(self, app):
        """What lies between the frame and the client area."""
        return app.inner_size()[1] - app.client()[3]

    def menu_bar_rect(self, app):
        cx, cy, _, _ = app.client()
        height = self.menu_bar_height(app)
        return cx, cy - height, app.inner_size()[0], height

    def menu_boxes(self, app):
        """{item: (x, y, w, h)} of the menu bar's items on the screen, as published."""
        return {key[len("menubox:"):]: tuple(int(v) for v in value.split(","))
                for key, value in app.state().items() if key.startswith("menubox:")}

    def check_menu_keys(self, app):
        """F10 highlights the bar's first item, the arrows move along the bar,
        Return chooses; Escape leaves the bar as it was."""
        before = self.x.grab(*self.menu_boxes(app)["Project"])
        app.key("F10")
        wait_until(lambda: self.x.grab(*self.menu_boxes(app)["Project"]) != before, what="Project highlighted")
        app.key("Escape")
        wait_until(lambda: self.x.grab(*self.menu_boxes(app)["Project"]) == before, what="Project as before")
        app.key("F10", "Right", "Right", "Return")
        app.wait_title("Vexelor, sprsize:1 disp:0 zoom:2")

    def test_150_percent_rounds_to_scale_2(self):
        app = self.start_at(2, dpi=144)
        self.assertEqual(self.inner_size(app), (2 * harness.WINDOW_W, 1220))
        self.stop_app(app)

    # Wine has one monitor: the move to a monitor of another DPI is played by
    # sending the window what the system sends it then.

    def test_the_size_asked_for_at_another_dpi_is_of_a_whole_scale(self):
        app = self.start_at(1)
        for dpi, k in ((96, 1), (120, 1), (144, 2), (192, 2), (288, 3)):
            with self.subTest(dpi=dpi):
                fw, fh = app.frame_at(dpi)
                self.assertEqual(app.size_asked_at(dpi), (harness.WINDOW_W * k + fw, 610 * k + fh))

    def ink_box(self, app, name):
        """(w, h) of the box round the dark pixels inside a control as shown."""
        x, y, w, h = self.places(app)[name]
        shot = self.x.grab(x, y, w, h)
        dark = [(i // 3 % w, i // 3 // w) for i in range(0, len(shot), 3) if max(shot[i:i + 3]) < 96]
        self.assertTrue(dark, "no text in " + name)
        xs, ys = [p[0] for p in dark], [p[1] for p in dark]
        return max(xs) - min(xs) + 1, max(ys) - min(ys) + 1

    def test_a_change_of_dpi_lays_the_window_out_again(self):
        """From 96 to 192 DPI and back: the window takes the suggested rectangle,
        the inner size, control places, fonts, menu bar and canvas blocks of the
        new scale, and the controls and menu items act where they now are."""
        labels = ("OffsetLabel", "GridXLabel", "DispLabel")  # (the ">" button lies over GridYLabel)
        app = self.start_at(1, self.program_path(self.fixture("data.bin", DATA)))
        l, t, r, b = app.window_rect()
        frame = (r - l - harness.WINDOW_W, b - t - 610)  # drawn by the system at its own DPI under Wine
        ink = {name: self.ink_box(app, name) for name in labels}
        menu_bar = self.menu_bar_height(app)
        shown = {name: self.x.grab(*self.places(app)[name]) for name in labels}
        for k, dpi, (x, y) in ((2, 192, (40, 30)), (1, 96, (300, 200))):
            with self.subTest(dpi=dpi):
                suggested = (x, y, x + harness.WINDOW_W * k + frame[0], y + 610 * k + frame[1])
                app.change_dpi(dpi, suggested)
                app.k = k
                self.assertEqual(app.state().get("scale"), str(k))
                self.assertEqual(app.window_rect(), suggested)
                self.assertEqual(self.inner_size(app), (harness.WINDOW_W * k, 610 * k))
                # Every control k times its stated place, the status bar along the bottom.
                cx, cy, cw, ch = app.client()
                for name, (cid, *_) in sorted(app.layout().items()):
                    rect = app.control_rect(winharness.CONTROL + cid)
                    if name.endswith("Spin"):  # the text part and its up-down arrows together
                        rect = rect[:2] + app.control_rect(winharness.UPDOWN + cid)[2:]
                    sx, sy, sw, sh = self.places(app)[name]
                    self.assertEqual(rect, (sx, sy, sx + sw, sy + sh), name)
                bar = [c["rect"] for c in app.session.inspector.children(app.hwnd) if c["cls"] == "msctls_statusbar32"]
                self.assertEqual((bar[0][0], bar[0][2], bar[0][3]), (cx, cx + cw, cy + ch))
                self.assert_blocks(app, harness.picture(DATA, width=1))
                # The texts in the font for k, each within its control.
                for name in labels:
                    (w1, h1), (w, h) = ink[name], self.ink_box(app, name)
                    self.assertLessEqual(abs(w - w1 * k), 2 * k, "%s: text %d wide at k=%d, %d at 1" % (name, w, k, w1))
                    self.assertLessEqual(abs(h - h1 * k), k, "%s: text %d high at k=%d, %d at 1" % (name, h, k, h1))
                self.assert_no_stray_ink(app)
                self.assertEqual(self.menu_bar_height(app), k * menu_bar)
                self.assert_menu_texts_inside_items(app)
                # The controls and menu items act where they are shown now.
                app.menu("x8")
                app.wait_title("Vexelor, sprsize:1 disp:0 zoom:8")
                app.menu("x1")
                app.wait_title("Vexelor, sprsize:1 disp:0 zoom:1")
                for _ in range(2):
                    before = app.checked("GridCheck")
                    self.click_at(app, "GridCheck", dx=8 * k)
                    wait_until(lambda: app.checked("GridCheck") != before, what="the grid check box to change")
                _, _, w, h = self.places(app)["WidthScroll"]
                self.click_at(app, "WidthScroll", dx=w - h // 2)
                app.wait_title("Vexelor, sprsize:2 disp:0 zoom:1")
                self.click_at(app, "WidthScroll", dx=h // 2)
                app.wait_title("Vexelor, sprsize:1 disp:0 zoom:1")
        # Back at 96 DPI the texts are as they were at the start, pixel for pixel.
        for name in labels:
            self.assertEqual(self.x.grab(*self.places(app)[name]), shown[name], name)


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
