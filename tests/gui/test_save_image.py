""""Save image..": the file is the canvas as the screen shows it, named as
typed with the file type chosen, and saving over a file asks first."""

import os
import struct
import time
import zlib

import harness
import save_dialogs
from harness import CANVAS_W, CANVAS_H, wait_until
from save_dialogs import PNG_DIALOG, file_bytes, question, save_cases, save_dialog


def read_png(path):
    """(chunk types, IHDR fields, RGB rows joined) of a PNG whose rows all use
    filter type None; raises when the file is not such a PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise AssertionError("no PNG signature")
    at, types, idat, header = 8, [], b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        crc, = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        if zlib.crc32(kind + body) != crc:
            raise AssertionError("bad CRC in " + kind.decode())
        types.append(kind.decode())
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = header[0] * 3
    rows = []
    for y in range(header[1]):
        row = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        if row[0] != 0:
            raise AssertionError("row %d has filter type %d" % (y, row[0]))
        rows.append(row[1:])
    return types, header, b"".join(rows)

def assert_png_of_screen(test, path, screen):
    """Checks that the file is a 641 x 481 8-bit RGB PNG of IHDR, IDAT and
    IEND chunks only, whose pixels are the screen's."""
    types, header, pixels = read_png(path)
    test.assertEqual(types[0], "IHDR")
    test.assertEqual(types[-1], "IEND")
    test.assertEqual(set(types[1:-1]), {"IDAT"})
    test.assertEqual(header, (CANVAS_W, CANVAS_H, 8, 2, 0, 0, 0))
    test.assertIsNone(harness.first_difference(pixels, screen))


class SaveImageTest(harness.GuiTest):

    def start_on_sprites(self):
        data = bytes((i * 7919 >> 3 ^ i) & 0xFF for i in range(6000))
        app = self.start(self.program_path(self.fixture("sprites.bin", data)))
        for _ in range(3):  # width 4
            app.click_control("WidthScroll", dx=632)
        app.wait_title("Vexelor, sprsize:4 disp:0 zoom:1")
        return app

    def start_with_grid_at_x2(self):
        """The viewer on the sprites with the grid on at zoom 2, and its canvas."""
        app = self.start_on_sprites()
        app.toggle("GridCheck")
        app.menu("x2")
        app.wait_title("Vexelor, sprsize:4, grid:8x8 disp:0 zoom:2")
        return app, app.wait_idle()

    def save_as(self, app, name, proposed=""):
        app.menu("Project/Save image..")
        save_dialog(self, app, PNG_DIALOG, name, 1, proposed)

    def assertPngOfScreen(self, path, screen):
        assert_png_of_screen(self, path, screen)

    def zoom_to_8(self, app, title, shown):
        """Chooses "x8" and returns the canvas then shown, which differs."""
        app.menu("x8")
        app.wait_title(title)
        second = app.wait_idle()
        self.assertNotEqual(second, shown)
        return second

    def test_saved_file_is_the_canvas_on_screen(self):
        app, screen = self.start_with_grid_at_x2()
        self.save_as(app, "shot")
        path = os.path.join(self.dir, "shot.png")
        wait_until(lambda: os.path.exists(path), what="shot.png")
        self.assertPngOfScreen(path, screen)
        self.assertEqual(sorted(os.listdir(self.dir)), ["shot.png", "sprites.bin"])

    def test_saving_over_the_file_asks_first(self):
        app = self.start_on_sprites()
        first = app.wait_idle()
        self.save_as(app, "shot")
        path = os.path.join(self.dir, "shot.png")
        before = file_bytes(path)
        second = self.zoom_to_8(app, "Vexelor, sprsize:4 disp:0 zoom:8", first)

        # No (Escape) keeps the file as it was.
        self.save_as(app, "shot", proposed="shot.png")
        box = app.press_in_dialog("^CanvasGadget$", "Escape")
        app.dialog_gone(box)
        time.sleep(0.5)
        self.assertEqual(file_bytes(path), before)

        # Yes replaces it with the canvas as it is now.
        self.save_as(app, "shot", proposed="shot.png")
        question(self, app, "CanvasGadget", path, yes=True)
        wait_until(lambda: file_bytes(path) != before, what="the file to be replaced")
        time.sleep(0.2)
        self.assertPngOfScreen(path, second)
        self.assertEqual(sorted(os.listdir(self.dir)), ["shot.png", "sprites.bin"])

    def test_names_file_types_and_the_overwrite_question(self):
        app, screen = self.start_with_grid_at_x2()
        # Typed name, chosen file type -> the file written.
        cases = [("shot", 1, "shot.png"), ("pic.png", 1, "pic.png"), ("plain", 2, "plain")]  # no second ".png"
        # The command line does not name the files: nothing is proposed at first.
        written, proposed = save_cases(self, app, PNG_DIALOG, cases, "",
                                       lambda path: self.assertPngOfScreen(path, screen))
        self.assertEqual(sorted(os.listdir(self.dir)), sorted(written + ["sprites.bin"]))

        # Saving over shot.png asks first: No keeps it, Yes replaces it.
        path = os.path.join(self.dir, "shot.png")
        before = file_bytes(path)
        second = self.zoom_to_8(app, "Vexelor, sprsize:4, grid:8x8 disp:0 zoom:8", screen)
        app.menu("Project/Save image..")
        save_dialog(self, app, PNG_DIALOG, "shot", 1, proposed)
        question(self, app, "CanvasGadget", path, yes=False)
        time.sleep(0.3)
        self.assertEqual(file_bytes(path), before)
        app.menu("Project/Save image..")
        save_dialog(self, app, PNG_DIALOG, "shot", 1, "shot.png")  # No kept the name
        question(self, app, "CanvasGadget", path, yes=True)
        wait_until(lambda: file_bytes(path) != before, what="the file to be replaced")
        time.sleep(0.2)
        self.assertPngOfScreen(path, second)
        # An empty file in the way is asked about too.
        empty = self.fixture("empty.png", b"")
        app.menu("Project/Save image..")
        save_dialog(self, app, PNG_DIALOG, "empty", 1, "shot.png")
        question(self, app, "CanvasGadget", empty, yes=False)
        self.assertEqual(file_bytes(empty), b"")
        # A cancelled dialog writes nothing and forgets the name.
        app.menu("Project/Save image..")
        dialog = app.press_in_dialog(PNG_DIALOG, "Escape")
        app.dialog_gone(dialog)
        app.menu("Project/Save image..")
        dialog = app.dialog(PNG_DIALOG)
        if harness.WINDOWS:  # the name box, as Win32 shows it
            app.wait_focus_in(dialog)
            self.assertEqual(app.inspect("text", dialog, save_dialogs.NAME_FIELD), "")
        dialog = app.press_in_dialog(PNG_DIALOG, "Escape")
        app.dialog_gone(dialog)
        self.assertEqual(sorted(os.listdir(self.dir)), sorted(written + ["empty.png", "sprites.bin"]))
        self.assertEqual(app.title(), "Vexelor, sprsize:4, grid:8x8 disp:0 zoom:8")
        self.assertTrue(app.running())


if __name__ == "__main__":
    harness.main()
