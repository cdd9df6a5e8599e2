"""Data files in folders deeper than the file dialogs take: the numbered
files go beside the data, and the save dialog opens in the nearest folder
above that it holds whole, so the image lands where the dialog showed, never
in the root or a folder cut short. The limits are each platform's own: the
Linux chooser's path buffers, beyond what the system takes in one path; the
classic 260 characters of the Win32 dialogs."""

import os
import unittest

import harness
from harness import wait_until

CHOOSER_PATH_MAX = 2048  # the Linux chooser's path buffers (FL_PATH_MAX)
PNG_DIALOG = r"^Save PNG Image AS\.\.\.$"
OPEN_DIALOG = r"^Please choose file to load$"
NAME_FIELD = 0x47C  # the file name box of the Win32 file dialogs
LONGEST_DIALOG_FOLDER = 259  # characters the Win32 dialogs are handed at most, less one

# A smiley, 8 x 8, at the top left of the canvas at width 1.
SPRITE = bytes([0x3C, 0x42, 0xA5, 0x81, 0xA5, 0x99, 0x42, 0x3C])


def make_deep_folder(top, parts, length):
    """Makes a chain of folders below top, one step at a time (a whole path
    this long is refused by the system); returns its path and a descriptor
    of the deepest folder."""
    path, fd = top, os.open(top, os.O_RDONLY | os.O_DIRECTORY)
    for i in range(parts):
        name = chr(ord("a") + i) * length
        os.mkdir(name, dir_fd=fd)
        inner = os.open(name, os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
        os.close(fd)
        path, fd = path + "/" + name, inner
    return path, fd


def read_at(fd, name):
    f = os.open(name, os.O_RDONLY, dir_fd=fd)
    try:
        return os.read(f, 1 << 20)
    finally:
        os.close(f)


def nearest_fitting_folder(folder):
    """The Windows path of the nearest folder at or above the given one that
    the Win32 dialogs take."""
    at = harness.winharness.winpath(folder)
    while len(at) >= LONGEST_DIALOG_FOLDER:
        at = at[:at.rfind("\\")]
    return at


class LongPathTest(harness.GuiTest):

    @unittest.skipIf(harness.WINDOWS, "the Linux chooser's limit; the test below is the Win32 dialogs'")
    def test_files_land_in_the_deep_folder_and_where_the_dialog_was(self):
        deep, fd = make_deep_folder(self.dir, 22, 200)
        self.assertGreater(len(deep), 4096)
        try:
            f = os.open("game.rom", os.O_CREAT | os.O_WRONLY, 0o644, dir_fd=fd)
            os.write(f, SPRITE + bytes(600))
            os.close(f)
            app = self.start(deep + "/game.rom")  # named on the command line: the files are named after it
            app.drag_canvas([(0, 0), (3, 4), (7, 7)])
            app.wait_state("status", "x:0 y:0 w:0 h:7")
            app.menu("Save selected")
            wait_until(lambda: "game.rom.000" in os.listdir(fd), what="the numbered file")
            self.assertEqual(read_at(fd, "game.rom.000"), SPRITE)

            app.menu("Project/Save image..")
            app.answer_save_dialog(PNG_DIALOG, "shot")
            fitting = deep
            while len(fitting) >= CHOOSER_PATH_MAX - 2:
                fitting = fitting[:fitting.rfind("/")]
            shot = os.path.join(fitting, "shot.png")
            wait_until(lambda: os.path.isfile(shot), what=shot)
            with open(shot, "rb") as f:
                self.assertEqual(f.read(4), b"\x89PNG")
            self.assertFalse(os.path.exists("/shot.png"))
            self.assertEqual(sorted(os.listdir(fd)), ["game.rom", "game.rom.000"])
            self.assertTrue(app.running())
        finally:
            os.close(fd)

    @unittest.skipIf(not harness.WINDOWS, "the Win32 dialogs' limit; the test above is the Linux chooser's")
    def test_win32_dialogs_open_and_files_land_where_chosen(self):
        deep = self.dir
        for i in range(8):
            deep = os.path.join(deep, chr(ord("a") + i) * 40)
        os.makedirs(deep)
        rom = os.path.join(deep, "game.rom")
        with open(rom, "wb") as f:
            f.write(SPRITE + bytes(600))
        self.assertGreater(len(self.program_path(rom)), 340)
        app = self.start()
        app.drop([rom])  # a drop names the numbered files and the proposed name
        app.wait_state("scroll:%d" % app.ids["RowScroll"], "0,0,608,1")

        # No dialog: the numbered file goes beside the data file.
        app.drag_canvas([(0, 0), (3, 4), (7, 7)])
        app.wait_state("status", "x:0 y:0 w:0 h:7")
        app.menu("Save selected")
        wait_until(lambda: os.path.isfile(rom + ".000"), what="game.rom.000")
        with open(rom + ".000", "rb") as f:
            self.assertEqual(f.read(), SPRITE)

        # The save dialog opens, in the nearest folder it takes, proposing
        # the data file's name; the image goes where the dialog was.
        app.menu("Project/Save image..")
        dialog = app.dialog(PNG_DIALOG)
        app.wait_focus_in(dialog)
        self.assertEqual(app.inspect("text", dialog, NAME_FIELD), "game.rom")
        app.answer_save_dialog(PNG_DIALOG, "shot")
        fitting = nearest_fitting_folder(deep)
        self.assertTrue(self.program_path(deep).startswith(fitting + "\\"))
        host = os.path.join(self.dir, os.path.relpath(fitting[2:].replace("\\", "/"), self.dir))
        shot = os.path.join(host, "shot.png")
        wait_until(lambda: os.path.isfile(shot), what=shot)
        with open(shot, "rb") as f:
            self.assertEqual(f.read(4), b"\x89PNG")

        # The open dialog opens as well; cancelled, it changes nothing.
        app.menu("Project/Open..")
        dialog = app.press_in_dialog(OPEN_DIALOG, "Escape")
        app.dialog_gone(dialog)
        self.assertTrue(app.running())
        self.assertEqual(sorted(os.listdir(deep)), ["game.rom", "game.rom.000"])


if __name__ == "__main__":
    harness.main()
