""""Save selected": a dragged rectangle over a sprite is written as packed
bit rows to numbered files named after the file in view, however it was
loaded; a number is free only where nothing is, or an empty file."""

import os
import shutil
import threading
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
        # "Save image.." changes the name the dialogs propose, not the
        # selection's: the files stay named after the file in view.
        app.menu("Project/Save image..")
        save_dialog(self, app, PNG_DIALOG, "shot", 1, "game.rom")
        harness.wait_until(lambda: os.path.exists(os.path.join(self.dir, "shot.png")), what="shot.png")
        app.menu("Save selected")
        self.assertEqual(file_bytes(rom + ".002"), SPRITE)
        self.assertEqual(sorted(os.listdir(self.dir)),
                         ["game.rom", "game.rom.000", "game.rom.001", "game.rom.002", "shot.png"])

    def test_the_screen_keeps_its_grid_throughout_the_saves(self):
        # The cells are sampled from a picture painted off the screen: the
        # window is never shown without its grid, not even for a moment,
        # and the grid box is never touched.
        rom = self.fixture("game.rom", DATA)
        app = self.start_dropped(rom)
        self.select_sprite(app)
        app.toggle("GridCheck")
        app.wait_title("Vexelor, sprsize:1, grid:8x8 disp:0 zoom:1")
        app.wait_idle()
        before = app.canvas()
        self.assertEqual(app.pixel(before, 8, 20), (255, 0, 0))  # a grid line
        grabs = []
        stop = threading.Event()

        def watch():
            while not stop.is_set():
                grabs.append(app.canvas())

        watcher = threading.Thread(target=watch)
        watcher.start()
        try:
            for n in range(5):
                name = rom + ".%03d" % n
                app.menu("Save selected")
                try:
                    harness.wait_until(lambda: os.path.exists(name), timeout=4, what=name)
                except AssertionError:
                    # Under Wine a click on the bar is now and then lost while
                    # the screen is read this often: click once more.
                    app.menu("Save selected")
                harness.wait_until(lambda: os.path.exists(name) and file_bytes(name) == SPRITE, what=name)
                app.wait_idle()
        finally:
            stop.set()
            watcher.join()
        self.assertGreater(len(grabs), 2)
        for k, grab in enumerate(grabs):
            self.assertEqual(grab, before, "screenshot %d: %s" % (k, harness.first_difference(grab, before)))
        self.assertTrue(app.checked("GridCheck"))

    def test_command_line_file_names_the_files_beside_it(self):
        sub = os.path.join(self.dir, "sub")
        os.mkdir(sub)
        rom = os.path.join(sub, "game.rom")
        with open(rom, "wb") as f:
            f.write(DATA)
        # The absolute name, and names relative to the working folder: the
        # files go beside the file, named after it, never a nameless ".000".
        relative = "sub\\game.rom" if harness.WINDOWS else "sub/game.rom"
        for arg, cwd in ((self.program_path(rom), self.dir), (relative, self.dir), ("game.rom", sub)):
            with self.subTest(arg=arg):
                app = self.start(arg, cwd=cwd)
                self.select_sprite(app)
                app.menu("Save selected")
                self.assertEqual(file_bytes(rom + ".000"), SPRITE)
                app.request_close()
                self.assertEqual(app.wait_exit(), 0)
                self.assertEqual(sorted(os.listdir(sub)), ["game.rom", "game.rom.000"])
                self.assertEqual(sorted(os.listdir(self.dir)), ["sub"])
                os.remove(rom + ".000")

    def test_folder_at_a_number_is_passed_over(self):
        rom = self.fixture("game.rom", DATA)
        os.mkdir(rom + ".000")
        taken = ["game.rom", "game.rom.000"]
        if not harness.WINDOWS:  # a pipe is taken too
            os.mkfifo(rom + ".001")
            taken.append("game.rom.001")
        app = self.start_dropped(rom)
        self.select_sprite(app)
        app.menu("Save selected")
        written = "game.rom.%03d" % (len(taken) - 1)
        self.assertEqual(file_bytes(os.path.join(self.dir, written)), SPRITE)
        app.wait_idle()
        self.assertEqual(self.windows("^Save selected$"), [])  # no message
        self.assertEqual(os.listdir(rom + ".000"), [])
        self.assertEqual(sorted(os.listdir(self.dir)), taken + [written])

    def test_links_at_numbers_are_passed_over(self):
        rom = self.fixture("game.rom", DATA)
        away = os.path.join(self.dir, "away")
        os.mkdir(away)
        links = []
        if not harness.WINDOWS:
            # Wine 8 shows a Windows program no link that leads nowhere: the
            # name reads as free there, and the file takes the link's place
            # (its target is not created). On Windows such a link is a
            # reparse point, passed over as the unit tests show where the
            # system can make one.
            links.append(os.path.join(away, "planted.bin"))
        links.append(away)  # a link to a folder: a reparse point under Wine too
        for n, target in enumerate(links):
            os.symlink(target, rom + ".%03d" % n)
        app = self.start_dropped(rom)
        self.select_sprite(app)
        app.menu("Save selected")
        written = rom + ".%03d" % len(links)
        self.assertEqual(file_bytes(written), SPRITE)
        app.wait_idle()
        self.assertEqual(self.windows("^Save selected$"), [])  # no message
        for n, target in enumerate(links):
            self.assertEqual(os.readlink(rom + ".%03d" % n), target)
        self.assertEqual(os.listdir(away), [])  # nothing created where a link leads
        self.assertEqual(sorted(os.listdir(self.dir)),
                         ["away", "game.rom"] + ["game.rom.%03d" % n for n in range(len(links) + 1)])


if __name__ == "__main__":
    harness.main()
