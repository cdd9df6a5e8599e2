""""Save binary..": a typed count of bytes from the first byte shown,
inverted while "Invert" is checked, under the typed name and file type;
saving over a file asks first; no file or a count below 1 writes nothing."""

import os
import stat
import time
import unittest

import harness
from save_dialogs import BIN_DIALOG, file_bytes, question, save_dialog


class SaveBinaryTest(harness.GuiTest):

    def export(self, app, count, name, pattern=1, proposed=""):
        app.menu("Project/Save binary..")
        box = app.dialog("^Title$")
        if harness.WINDOWS:  # the input box's texts, as Win32 shows them
            app.wait_focus_in(box)
            self.assertIn("0000", [c["text"] for c in app.session.inspector.children(box)])
        app.type_in_dialog("^Title$", count, "Return")  # replaces the selected "0000"
        app.dialog_gone(box)
        save_dialog(self, app, BIN_DIALOG, name, pattern, proposed)

    def assertMessage(self, app, box, text):
        """A message window of one line and a button: its text where it can be
        read (Win32), else its height (the input box, titled alike, also has
        its field)."""
        if harness.WINDOWS:
            self.assertEqual(app.message_text(box), text)
        else:
            self.assertEqual(self.x.geometry(box)[3], 90)

    def assertClosedWithNothingSaved(self, app, title, box, files):
        """Return closes the window; no save dialog follows and no file is written."""
        app.press_in_dialog(title, "Return")
        app.dialog_gone(box)
        time.sleep(0.5)
        self.assertEqual(self.windows(BIN_DIALOG), [])
        self.assertEqual(os.listdir(self.dir), files)

    def test_typed_count_from_the_first_byte_shown(self):
        data = bytes((i * 37 + 11) & 0xFF for i in range(300))
        app = self.start()
        app.drop([self.fixture("game.rom", data)])
        app.wait_state("scroll:%d" % app.ids["RowScroll"], "0,0,300,0")
        for _ in range(3):  # width 4
            app.click_control("WidthScroll", dx=632)
        for _ in range(2):  # row 2
            app.click_control("RowScroll", dy=463)
        app.click_control("OffsetSpin", dx=10)
        # Each keystroke is taken at once and the number written back: a
        # lone "-" would become "0", so the sign goes in front afterwards.
        app.select_all()
        self.x.key("2", "Home", "minus")
        app.wait_title("Vexelor, sprsize:4 disp:6 zoom:1")

        self.export(app, "10", "cut", 1, "game.rom")
        self.assertEqual(file_bytes(os.path.join(self.dir, "cut.bin")), data[6:16])
        app.toggle("InvertCheck")
        harness.wait_until(lambda: app.checked("InvertCheck"), what="Invert checked")
        # With the first file type ".bin" is appended; with the second the name stays as typed.
        cases = [("inv", 1, "inv.bin"), ("inv.dat", 2, "inv.dat")]
        written = ["cut.bin", "game.rom"]
        for name, pattern, path in cases:
            self.export(app, "$10", name, pattern, "game.rom")
            self.assertEqual(file_bytes(os.path.join(self.dir, path)), bytes(255 - b for b in data[6:22]))
            written.append(path)
        self.assertEqual(sorted(os.listdir(self.dir)), sorted(written))
        # Over an existing file: No keeps it, Yes replaces it.
        cut = os.path.join(self.dir, "cut.bin")
        self.export(app, "4", "cut", 1, "game.rom")
        question(self, app, "save binary", cut, yes=False)
        time.sleep(0.3)
        self.assertEqual(file_bytes(cut), data[6:16])
        self.export(app, "4", "cut", 1, "game.rom")
        question(self, app, "save binary", cut, yes=True)
        harness.wait_until(lambda: file_bytes(cut) == bytes(255 - b for b in data[6:10]), what="cut.bin replaced")
        self.assertEqual(sorted(os.listdir(self.dir)), sorted(written))

    def test_picking_an_existing_file_replaces_it(self):
        data = bytes((i * 37 + 11) & 0xFF for i in range(300))
        app = self.start()
        app.drop([self.fixture("game.rom", data)])
        app.wait_state("scroll:%d" % app.ids["RowScroll"], "0,0,300,0")
        picked = self.fixture("x.bin", b"old bytes")
        # The name of the file in the list, with "Binary" chosen: the file
        # asked about and replaced is that one, not x.bin.bin.
        self.export(app, "6", "x.bin", 1, "game.rom")
        question(self, app, "save binary", picked, yes=True)
        harness.wait_until(lambda: file_bytes(picked) == data[:6], what="x.bin replaced")
        time.sleep(0.3)
        self.assertEqual(sorted(os.listdir(self.dir)), ["game.rom", "x.bin"])
        self.assertEqual(self.windows("^save binary$"), [])

    @unittest.skipIf(harness.WINDOWS, "Windows has no named pipes among the files of a folder")
    def test_a_pipe_is_refused_before_any_question(self):
        app = self.start()
        app.drop([self.fixture("game.rom", bytes(range(64)))])
        app.wait_state("scroll:%d" % app.ids["RowScroll"], "0,0,64,0")
        pipe = os.path.join(self.dir, "x.bin")
        os.mkfifo(pipe)
        for name, pattern in (("x.bin", 1), ("x", 1), ("x.bin", 2)):
            with self.subTest(name=name, pattern=pattern):
                self.export(app, "6", name, pattern, "game.rom")
                # The first window is the refusal: a message, which Return
                # closes (the question has no default button), and nothing
                # follows it.
                box = app.dialog("^save binary$")
                self.assertMessage(app, box, "Cannot save %s: Is a named pipe" % pipe)
                app.press_in_dialog("^save binary$", "Return")
                app.dialog_gone(box)
                time.sleep(0.5)
                self.assertEqual(self.windows("^save binary$"), [])
                self.assertEqual(sorted(os.listdir(self.dir)), ["game.rom", "x.bin"])
                self.assertTrue(stat.S_ISFIFO(os.lstat(pipe).st_mode))

    def test_count_below_one_stops_before_the_dialog(self):
        app = self.start(self.program_path(self.fixture("game.rom", bytes(range(64)))))
        app.menu("Project/Save binary..")
        box = app.dialog("^Title$")
        if not harness.WINDOWS:
            self.assertEqual(self.x.geometry(box)[3], 105)  # the input box, with its field
        self.assertClosedWithNothingSaved(app, "^Title$", box, ["game.rom"])  # the untouched "0000"

    def test_a_range_without_a_loaded_byte_says_so_before_the_dialog(self):
        app = self.start()
        app.drop([self.fixture("game.rom", bytes(4))])
        app.wait_state("scroll:%d" % app.ids["RowScroll"], "0,0,4,0")
        for _ in range(3):  # width 4
            app.click_control("WidthScroll", dx=632)
        app.click_control("RowScroll", dy=463)  # row 1: the first byte shown is past the end
        app.wait_title("Vexelor, sprsize:4 disp:4 zoom:1")
        app.menu("Project/Save binary..")
        box = app.dialog("^Title$")
        app.type_in_dialog("^Title$", "10", "Return")
        app.dialog_gone(box)
        message = app.dialog("^save binary$")
        self.assertMessage(app, message, "Nothing to save: bytes 4 to 13 lie outside the loaded 4 bytes.")
        self.assertClosedWithNothingSaved(app, "^save binary$", message, ["game.rom"])

    def test_without_a_file_asks_to_load_one(self):
        app = self.start()
        app.menu("Project/Save binary..")
        message = app.dialog("^Title$")
        self.assertMessage(app, message, "1st load file!")
        self.assertClosedWithNothingSaved(app, "^Title$", message, [])
        self.assertEqual(self.windows("^Title$"), [])  # no input box follows
        self.assertEqual(os.listdir(self.dir), [])


if __name__ == "__main__":
    harness.main()
