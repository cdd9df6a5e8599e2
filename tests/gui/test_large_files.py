"""Files of any size open at once, from the command line and by a drop:
a 64 GiB memory dump (a hole but for a few known runs of bytes) is shown
at each known spot by "disp", the row thumb reaches both ends of its
64-bit range, arrows and the track step exactly, "Save binary.." cuts the
bytes near the end; a file shortened while it is shown is painted as it is
now and the change is said."""

import os
import time

import harness
from harness import picture
from save_dialogs import BIN_DIALOG, file_bytes, save_dialog

SIZE = 64 << 30
PAGE = SIZE // 481
UPPER = SIZE - (PAGE - 1)  # the row scroll bar's last position
KNOWN = {1000: 3, SIZE // 2 + 12346: 5, SIZE - 100: 7, UPPER: 11}  # spot: step of its byte pattern


def known_bytes(step):
    return bytes((i * step + 17) & 0xFF for i in range(100))


class LargeFilesTest(harness.GuiTest):

    def dump(self):
        """The 64 GiB file: holes everywhere but at the known spots."""
        path = os.path.join(self.dir, "dump.bin")
        with open(path, "wb") as f:
            for spot, step in KNOWN.items():
                f.seek(spot)
                f.write(known_bytes(step))
            f.truncate(SIZE)
        return path

    def bytes_at(self, path, position, count):
        with open(path, "rb") as f:
            f.seek(position)
            return f.read(max(0, min(count, SIZE - position)))

    def row_scroll(self, app):
        """The row scroll bar's numbers as the program holds them (a 32-bit
        native control shows them scaled)."""
        return tuple(int(v) for v in app.state()["scroll:%d" % app.ids["RowScroll"]].split(","))

    def assertShows(self, app, path, position, width):
        title = "Vexelor, sprsize:%d disp:%d zoom:1" % (width, position)
        app.wait_title(title)
        expected = picture(self.bytes_at(path, position, 481 * width), width=width)
        self.assertIsNone(harness.first_difference(app.wait_idle(), expected), title)

    def jump(self, app, position):
        app.type_into("DispField", str(position))
        app.click_control("DispGoButton")

    def test_a_64_gib_dump_from_the_command_line(self):
        path = self.dump()
        started = time.monotonic()
        app = self.start(self.program_path(path))
        app.wait_title("Vexelor, sprsize:1 disp:0 zoom:1")
        self.assertLess(time.monotonic() - started, 30)  # no load to wait for (speed: bench/open_file_bench.cpp)
        self.assertEqual(self.row_scroll(app), (0, 0, SIZE, PAGE))
        self.jump(app, 1000)
        self.assertShows(app, path, 1000, 1)
        app.click_control("WidthScroll", dx=632)  # width 2: every even position is a row away
        app.wait_title("Vexelor, sprsize:2 disp:2000 zoom:1")
        for spot in (SIZE // 2 + 12346, SIZE - 100):
            self.jump(app, spot)
            self.assertShows(app, path, spot, 2)
        # Far more than there is: the count is held at the file's end.
        app.menu("Project/Save binary..")
        box = app.dialog("^Title$")
        app.type_in_dialog("^Title$", "4294967397", "Return")
        app.dialog_gone(box)
        save_dialog(self, app, BIN_DIALOG, "end", 1, "")
        self.assertEqual(file_bytes(os.path.join(self.dir, "end.bin")), known_bytes(KNOWN[SIZE - 100]))

    def test_the_row_bar_reaches_both_ends_and_steps_exactly(self):
        path = self.dump()
        app = self.start()
        app.drop([path])
        app.wait_state("scroll:%d" % app.ids["RowScroll"], "0,0,%d,%d" % (SIZE, PAGE))
        h = app.place("RowScroll")[3]
        # The thumb, just below the upper arrow, dragged past the bottom: the
        # last row. (Past a bar's end by more than twice its width, Windows
        # takes the thumb back to where the drag began.)
        app.drag([app.point_in_control("RowScroll", dy=20), app.point_in_control("RowScroll", dy=h // 2),
                  app.point_in_control("RowScroll", dy=h + 10)])
        harness.wait_until(lambda: self.row_scroll(app)[0] == UPPER, what="the thumb at the end")
        self.assertShows(app, path, UPPER, 1)
        # And back past the top: the first row.
        app.drag([app.point_in_control("RowScroll", dy=h - 19), app.point_in_control("RowScroll", dy=h // 2),
                  app.point_in_control("RowScroll", dy=-10)])
        app.wait_title("Vexelor, sprsize:1 disp:0 zoom:1")
        # The lower arrow moves one row, the track below the thumb one page.
        app.click_control("RowScroll", dy=h - 5)
        app.wait_title("Vexelor, sprsize:1 disp:1 zoom:1")
        app.click_control("RowScroll", dy=h - 60)
        self.assertShows(app, path, 1 + PAGE, 1)
        app.click_control("RowScroll", dy=5)  # the upper arrow
        self.assertShows(app, path, PAGE, 1)

    def test_a_file_shortened_while_shown(self):
        data = bytes((i * 37 + 11) & 0xFF for i in range(4000))
        path = self.fixture("shrinking.bin", data)
        app = self.start(self.program_path(path))
        app.wait_title("Vexelor, sprsize:1 disp:0 zoom:1")
        os.truncate(path, 150)
        app.menu("x2")  # any repaint
        app.wait_title("Vexelor, sprsize:1 disp:0 zoom:2")
        self.assertIsNone(harness.first_difference(app.wait_idle(), picture(data[:150], zoom=2)))
        self.assertEqual(self.row_scroll(app), (0, 0, 150, 0))
        note = "Invalid Selection,w:0,h:0 - the file changed size: 150 bytes now"
        harness.wait_until(lambda: app.status() == note, what="the size change told")
        # Saved from there: only the bytes the file still has.
        app.menu("Project/Save binary..")
        box = app.dialog("^Title$")
        app.type_in_dialog("^Title$", "1000", "Return")
        app.dialog_gone(box)
        save_dialog(self, app, BIN_DIALOG, "cut", 1, "")
        self.assertEqual(file_bytes(os.path.join(self.dir, "cut.bin")), data[:150])


if __name__ == "__main__":
    harness.main()
