"""What the export tests share: answering the save dialog and the program's
overwrite question with the checks that go with them, and reading the files
written. The dialogs themselves are driven by each platform's App."""

import os
import time

import harness
from harness import wait_until

PNG_DIALOG = r"^Save PNG Image AS\.\.\.$"
BIN_DIALOG = r"^Save binary file$"
JPG_DIALOG = r"^Save jpg Image\.\.\.$"
NAME_FIELD = 0x47C  # the Win32 save dialog's file name box
TYPE_LIST = 0x470  # its file-type list
FIRST_TYPE = {PNG_DIALOG: "PNG Images", BIN_DIALOG: "Binary", JPG_DIALOG: "JPEG Images"}


def file_bytes(path, timeout=10.0):
    """The contents of the file once it has appeared."""
    wait_until(lambda: os.path.isfile(path), timeout, what=path)
    with open(path, "rb") as f:
        return f.read()


def save_dialog(test, app, title, name, pattern=1, proposed=""):
    """Answers the save dialog: picks the file type (1 the first), puts the
    name in place of the proposed one and accepts. Where the dialog can be
    read (Win32), checks its first file type and the proposed name first."""
    if harness.WINDOWS:
        dialog = app.dialog(title)
        app.wait_focus_in(dialog)
        test.assertEqual(app.inspect("text", dialog, TYPE_LIST).split("|")[0], FIRST_TYPE[title])
        if proposed is not None:
            test.assertEqual(app.inspect("text", dialog, NAME_FIELD), proposed)
    app.answer_save_dialog(title, name, pattern, proposed or "")


def question(test, app, title, path, yes):
    """Answers the overwrite question, after checking its text where it can be read (Win32)."""
    if harness.WINDOWS:
        box = app.dialog("^%s$" % title)
        test.assertEqual(app.message_text(box), "Overwrite this file? " + test.program_path(path))
    app.answer_yes_no("^%s$" % title, yes)


def save_cases(test, app, title, cases, proposed, check):
    """Saves the image once a case (typed name, file type, file written),
    each through "Project/Save image.." and the dialog, and checks each file
    with check(path). Returns the files written and the name the dialog
    will propose next."""
    written = []
    for name, pattern, path in cases:
        with test.subTest(name=name, pattern=pattern):
            app.menu("Project/Save image..")
            save_dialog(test, app, title, name, pattern, proposed)
            full = os.path.join(test.dir, path)
            wait_until(lambda: os.path.exists(full), what=path)  # appears by a rename once complete
            time.sleep(0.2)
            check(full)
            written.append(path)
            proposed = path
    return written, proposed
