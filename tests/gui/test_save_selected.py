""""Save selected": a dragged rectangle over a sprite is written as packed
bit rows to numbered files named after the loaded file, or after the image
saved last."""

import os
import shutil
import time

import harness
from save_dialogs import PNG_DIALOG, file_bytes, save_dialog

# A smiley, 8 x 8, at the top left of the canvas at width 1; the bytes after
# it keep the row below the sprite busy.
SPRITE = bytes([0x3C, 0x42, 0xA5, 0x81, 0xA5, 0x99, 0x42, 0x3C])
DATA = SPRITE + bytes((k * 37 + 0x91) & 0xFF for k in range(8, 600))
SCREEN_W, SCREEN_H = 1280, 1024  # the X server's screen


class SaveSelectedTest(harness.GuiTest):

    def select_sprite(self, app):
        self.assertFalse(app.menu_enabled("Save selected"))
        app.drag_canvas([(0, 0), (3, 4), (7, 7)])
        # 7 cells wide: no whole byte shown, yet the export samples 8 columns.
        app.wait_state("status", "x:0 y:0 w:0 h:7")
        self.assertTrue(app.menu_enabled("Save selected"))

    def start_dropped(self, rom):
        app = self.start()
        app.drop([rom])
        app.wait_state("scroll:%d" % app.ids["RowScroll"], "0,0,%d,1" % len(DATA))
        return app

    def test_failure_message_with_a_long_path_stays_on_the_screen(self):
        # In one line the message would be wider than the screen; on Linux,
        # where paths run to thousands of characters, wrapped whole it would
        # also be taller.
        top = os.path.join(self.dir, "gone")
        deep = top
        for i in range(1 if harness.WINDOWS else 12):
            deep = os.path.join(deep, "%02d" % i + "d" * 190)
        os.makedirs(deep)
        rom = os.path.join(deep, "game.rom")
        with open(rom, "wb") as f:
            f.write(DATA)
        app = self.start_dropped(rom)
        self.select_sprite(app)
        shutil.rmtree(top)  # the folder goes: the save cannot be done
        app.menu("Save selected")
        box = app.dialog("^Save selected$")
        if harness.WINDOWS:
            l, t, r, b = (int(v) for v in app.inspect("rect", box, 0).split(","))
        else:
            l, t, w, h = self.x.geometry(box)
            r, b = l + w, t + h
        self.assertTrue(0 <= l and r <= SCREEN_W and 0 <= t and b <= SCREEN_H, (l, t, r, b))
        app.press_in_dialog("^Save selected$", "Return")
        app.dialog_gone(box)
        app.menu("x2")
        app.wait_title("Vexelor, sprsize:1 disp:0 zoom:2")

    def test_dropped_file_selection_goes_to_numbered_files(self):
        rom = self.fixture("game.rom", DATA)
        app = self.start_dropped(rom)
        app.menu("Save selected")  # greyed: the click does nothing
        time.sleep(0.5)
        self.assertEqual(os.listdir(self.dir), ["game.rom"])
        self.select_sprite(app)

        app.menu("Save selected")
        self.assertEqual(file_bytes(rom + ".000"), SPRITE)

        # With the grid on the second export still holds the sprite, and
        # the grid is shown again afterwards.
        app.toggle("GridCheck")
        app.wait_title("Vexelor, sprsize:1, grid:8x8 disp:0 zoom:1")
        app.menu("Save selected")
        self.assertEqual(file_bytes(rom + ".001"), SPRITE)
        app.wait_idle()
        self.assertEqual(app.title(), "Vexelor, sprsize:1, grid:8x8 disp:0 zoom:1")
        self.assertTrue(app.checked("GridCheck"))
        self.assertEqual(app.pixel(app.canvas(), 8, 20), (255, 0, 0))  # a grid line
        self.assertEqual(app.status(), "x:0 y:0 w:0 h:7")
        self.assertTrue(app.menu_enabled("Save selected"))
        self.assertEqual(sorted(os.listdir(self.dir)), ["game.rom", "game.rom.000", "game.rom.001"])
        # After "Save image.." the files are named after the image.
        app.menu("Project/Save image..")
        save_dialog(self, app, PNG_DIALOG, "shot", 1, "game.rom")
        harness.wait_until(lambda: os.path.exists(os.path.join(self.dir, "shot.png")), what="shot.png")
        app.menu("Save selected")
        self.assertEqual(file_bytes(os.path.join(self.dir, "shot.png.000")), SPRITE)
        self.assertEqual(sorted(os.listdir(self.dir)),
                         ["game.rom", "game.rom.000", "game.rom.001", "shot.png", "shot.png.000"])

    def test_command_line_file_names_the_files_from_the_working_directory(self):
        rom = self.fixture("game.rom", DATA)
        # The absolute name, and the name relative to the working folder.
        for arg in (self.program_path(rom), "game.rom"):
            with self.subTest(arg=arg):
                app = self.start(arg)
                self.select_sprite(app)
                app.menu("Save selected")
                numbered = os.path.join(self.dir, ".000")
                self.assertEqual(file_bytes(numbered), SPRITE)
                self.assertFalse(os.path.exists(rom + ".000"))
                app.request_close()
                self.assertEqual(app.wait_exit(), 0)
                os.remove(numbered)

    def test_folder_in_the_way_is_reported(self):
        rom = self.fixture("game.rom", DATA)
        os.mkdir(rom + ".000")
        app = self.start_dropped(rom)
        self.select_sprite(app)
        app.menu("Save selected")
        app.press_in_dialog("^Save selected$", "Return")
        harness.wait_until(lambda: not self.windows("^Save selected$"), what="the message to close")
        self.assertEqual(os.listdir(rom + ".000"), [])
        self.assertEqual(sorted(os.listdir(self.dir)), ["game.rom", "game.rom.000"])
        # The viewer goes on: once the folder is gone the export works.
        if harness.WINDOWS:
            self.skipTest("under Wine the first click after the message box closes often only brings the "
                          "window back to the front, and the export is not chosen")
        os.rmdir(rom + ".000")
        time.sleep(0.2)
        app.menu("Save selected")
        self.assertEqual(file_bytes(rom + ".000"), SPRITE)


if __name__ == "__main__":
    harness.main()
