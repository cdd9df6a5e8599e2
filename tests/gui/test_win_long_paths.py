"""vexelor.exe under Wine with its data file in a folder whose path is far
longer than the classic limit of 260 characters: the file dialogs open, in
the nearest folder above it that they take, instead of ending the program,
and every file lands exactly where it was chosen."""

import os

import winharness
from harness import wait_until
from winharness import winpath

PNG_DIALOG = r"^Save PNG Image AS\.\.\.$"
OPEN_DIALOG = r"^Please choose file to load$"
NAME_FIELD = 0x47C  # the file name box of the file dialogs
LONGEST_DIALOG_FOLDER = 259  # characters the dialogs are handed at most, less one

# A smiley, 8 x 8, at the top left of the canvas at width 1.
SPRITE = bytes([0x3C, 0x42, 0xA5, 0x81, 0xA5, 0x99, 0x42, 0x3C])


def nearest_fitting_folder(folder):
    """The Windows path of the nearest folder at or above the given one that
    the dialogs take."""
    at = winpath(folder)
    while len(at) >= LONGEST_DIALOG_FOLDER:
        at = at[:at.rfind("\\")]
    return at


class LongPathTest(winharness.WinGuiTest):

    def test_dialogs_open_and_files_land_where_chosen(self):
        deep = self.dir
        for i in range(8):
            deep = os.path.join(deep, chr(ord("a") + i) * 40)
        os.makedirs(deep)
        rom = os.path.join(deep, "game.rom")
        with open(rom, "wb") as f:
            f.write(SPRITE + bytes(600))
        self.assertGreater(len(winpath(rom)), 340)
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
        self.x.key("alt+n", "Home", "shift+End")
        self.x.type("shot")
        self.x.key("Return")
        app.dialog_gone(dialog)
        fitting = nearest_fitting_folder(deep)
        self.assertTrue(winpath(deep).startswith(fitting + "\\"))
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
    winharness.main()
