"""The keyboard: Tab and Shift+Tab move the focus through the controls in
the order of the layout, the arrow keys keep to the view and never move the
focus, and after a message box or a dialog the focus is back on the control
that had it."""

import harness
from harness import wait_until

# Toolkit ids of the full viewer's controls that take the focus, in the
# order of the layout: the top row, then the bottom row, left to right.
TAB_ORDER = [("GridCheck", 3), ("ColumnsCheck", 4), ("OffsetSpin", 6), ("GridXSpin", 8), ("InvertCheck", 11),
             ("AlignCheck", 12), ("DispField", 14), ("DispGoButton", 15), ("GridYSpin", 10)]
ID = dict(TAB_ORDER)


def title_for(width, disp=0):
    return "Vexelor, sprsize:%d disp:%d zoom:1" % (width, disp)


class KeyboardTest(harness.GuiTest):

    def focus(self, app):
        return int(app.state().get("focus", "-2"))

    def wait_focus(self, app, name):
        try:
            wait_until(lambda: self.focus(app) == ID[name], what="the focus on " + name)
        except AssertionError:
            self.fail("the focus is on %d, not on %s" % (self.focus(app), name))

    def wait_closed(self, title_regex):
        wait_until(lambda: not self.x.windows(title_regex), what="the window %s to close" % title_regex)

    def tab_to(self, app, name):
        """Presses Tab until the control has the focus (once round at most)."""
        for _ in range(len(TAB_ORDER) + 1):
            if self.focus(app) == ID[name]:
                return
            app.key("Tab")
            wait_until(lambda: self.focus(app) in ID.values(), what="the focus on a control")
        self.fail("Tab never reached " + name)

    def test_tab_goes_round_the_controls_in_layout_order_and_shift_tab_back(self):
        app = self.start()
        self.tab_to(app, "GridCheck")
        for name, _ in TAB_ORDER[1:] + TAB_ORDER[:1]:  # and round again to the first
            app.key("Tab")
            self.wait_focus(app, name)
        for name, _ in reversed(TAB_ORDER):
            app.key("shift+Tab")
            self.wait_focus(app, name)
        # A text reached by Tab is all selected: typing replaces it.
        self.tab_to(app, "GridXSpin")
        self.x.type("7")
        wait_until(lambda: app.control_text("GridXSpin") == "7", what="grid size X 7")

    def test_arrow_keys_move_the_view_and_never_the_focus(self):
        app = self.start()
        for name in ("GridCheck", "DispField", "DispGoButton"):
            self.tab_to(app, name)
            # Right widens by one byte, Left narrows again, Up and Down move
            # the row; the focus stays where Tab put it.
            app.key("Right")
            app.wait_title(title_for(2))
            app.key("Left")
            app.wait_title(title_for(1))
            app.key("Up")
            app.wait_title(title_for(1, 1))
            app.key("Down")
            app.wait_title(title_for(1, 0))
            self.assertEqual(self.focus(app), ID[name], name)
        # The button has the keyboard for real: Space presses ">".
        app.type_into("DispField", "12")
        wait_until(lambda: app.control_text("DispField") == "12", what="12 typed")
        app.key("Tab")
        self.wait_focus(app, "DispGoButton")
        app.key("space")
        app.wait_title(title_for(1, 12))

    def test_focus_comes_back_after_a_message_box_and_a_dialog(self):
        app = self.start()
        app.type_into("DispField", "12")
        wait_until(lambda: app.control_text("DispField") == "12", what="12 typed")
        self.wait_focus(app, "DispField")
        # Nothing is loaded: "Save binary.." answers with a message box.
        app.menu("Project/Save binary..")
        app.press_in_dialog("^Title$", "Return")
        self.wait_closed("^Title$")
        self.wait_focus(app, "DispField")
        self.x.type("3")  # the field has the keyboard again, its cursor where it was
        wait_until(lambda: app.control_text("DispField") == "123", what="3 typed after the message box")
        # The open dialog, cancelled.
        app.key("Tab")
        self.wait_focus(app, "DispGoButton")
        app.menu("Project/Open..")
        app.press_in_dialog("^Please choose file to load$", "Escape")
        self.wait_closed("^Please choose file to load$")
        self.wait_focus(app, "DispGoButton")
        app.key("space")
        app.wait_title(title_for(1, 123))


if __name__ == "__main__":
    harness.main()
