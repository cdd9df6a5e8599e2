"""vexelor started in a working folder deeper than the system takes in one
path: the numbered files go into that folder, and the save dialog opens in
the nearest folder above it that the chooser holds whole, so the image lands
where the dialog showed, never in the root or a folder cut short."""

import os

import harness
from harness import wait_until
from save_dialogs import answer_save_dialog

CHOOSER_PATH_MAX = 2048  # the chooser's path buffers (FL_PATH_MAX)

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


class LongPathTest(harness.GuiTest):

    def test_files_land_in_the_deep_folder_and_where_the_dialog_was(self):
        deep, fd = make_deep_folder(self.dir, 22, 200)
        self.assertGreater(len(deep), 4096)
        try:
            f = os.open("game.rom", os.O_CREAT | os.O_WRONLY, 0o644, dir_fd=fd)
            os.write(f, SPRITE + bytes(600))
            os.close(f)
            app = self.start(deep + "/game.rom")  # named on the command line: the files are named ".000" and so on
            app.drag_canvas([(0, 0), (3, 4), (7, 7)])
            app.wait_state("status", "x:0 y:0 w:0 h:7")
            app.menu("Save selected")
            wait_until(lambda: ".000" in os.listdir(fd), what="the numbered file")
            self.assertEqual(read_at(fd, ".000"), SPRITE)

            app.menu("Project/Save image..")
            answer_save_dialog(app, "^Save PNG Image", "shot")
            fitting = deep
            while len(fitting) >= CHOOSER_PATH_MAX - 2:
                fitting = fitting[:fitting.rfind("/")]
            shot = os.path.join(fitting, "shot.png")
            wait_until(lambda: os.path.isfile(shot), what=shot)
            with open(shot, "rb") as f:
                self.assertEqual(f.read(4), b"\x89PNG")
            self.assertFalse(os.path.exists("/shot.png"))
            self.assertEqual(sorted(os.listdir(fd)), [".000", "game.rom"])
            self.assertIsNone(app.proc.poll())  # still running
        finally:
            os.close(fd)


if __name__ == "__main__":
    harness.main()
