"""The mouse on the canvas: the selection drag (its box, the status bar,
"Save selected"), also beyond the window's edges with the mouse captured,
and the right-click jump."""

import re
import time

import harness


class MouseTest(harness.GuiTest):

    def widen(self, app, width, disp=0):
        # One press at a time: presses that reach the program between two
        # polls of the keys count once, as they do for a user.
        for w in range(2, width + 1):
            app.key("Right")
            app.wait_title("Vexelor, sprsize:%d disp:%d zoom:1" % (w, disp))

    def canvas_point(self, app, cx, cy):
        return cx, cy + harness.MENU_HEIGHT

    def test_chord_from_a_scroll_bar_leaves_the_window_answering(self):
        # Left held on a scroll bar's arrow, another button pressed and
        # released over the canvas, then the left released there: the press
        # on the bar is over, its repeat stops, and the window answers.
        app = self.start(self.program_path(self.fixture("rows.bin", bytes(range(256)) * 400)))
        arrow = app.point_in_control("RowScroll", dy=app.place("RowScroll")[3] - 6)
        for button, item, zoom in (("3", "x2", 2), ("2", "x8", 8)):
            with self.subTest(button=button):
                app.move(*arrow)
                self.x.run("xdotool", "mousedown", "1")
                time.sleep(0.3)
                app.move(*self.canvas_point(app, 300, 200))
                time.sleep(0.2)
                self.x.run("xdotool", "mousedown", button)
                time.sleep(0.1)
                self.x.run("xdotool", "mouseup", button)
                time.sleep(0.1)
                self.x.run("xdotool", "mouseup", "1")
                app.menu(item)
                title = app.wait_title(re.compile(r" zoom:%d$" % zoom), timeout=5)
                time.sleep(0.5)
                self.assertEqual(app.title(), title)  # the rows no longer run on

    def test_drag_marks_the_selection(self):
        app = self.start()
        self.widen(app, 8)
        self.assertFalse(app.menu_enabled("Save selected"))
        app.move(*self.canvas_point(app, 100, 50))
        self.x.run("xdotool", "mousedown", "1")
        app.wait_state("status", "Invalid Selection,w:-100,h:-50")
        self.assertIsNone(harness.first_difference(app.wait_idle(), harness.empty_view(8, (0, 0, 100, 50))))
        self.assertFalse(app.menu_enabled("Save selected"))
        for cx, cy in ((110, 55), (125, 60), (140, 66)):
            time.sleep(0.05)
            app.move(*self.canvas_point(app, cx, cy))
        app.wait_state("status", "x:100 y:50 w:5 h:16")
        self.x.run("xdotool", "mouseup", "1")
        self.assertIsNone(harness.first_difference(app.wait_idle(), harness.empty_view(8, (100, 50, 40, 16))))
        self.assertTrue(app.menu_enabled("Save selected"))
        # The release changed nothing; the status bar shows what the state says.
        self.assertEqual(app.status(), "x:100 y:50 w:5 h:16")
        self.assertEqual(app.state()["status"], "x:100 y:50 w:5 h:16")
        # The second press of a double click is a press too: it moves the start.
        sx, sy = app.screen_point(*self.canvas_point(app, 20, 30))
        self.x.run("xdotool", "mousemove", str(sx), str(sy), "click", "1",
                   "mousemove", str(sx + 1), str(sy + 1), "click", "1")
        app.wait_state("status", "Invalid Selection,w:-21,h:-31")
        self.assertFalse(app.menu_enabled("Save selected"))

    def test_drag_goes_on_outside_the_window(self):
        app = self.start()
        self.widen(app, 8)
        app.move(*self.canvas_point(app, 100, 50))
        self.x.run("xdotool", "mousedown", "1")
        try:
            app.wait_state("status", "Invalid Selection,w:-100,h:-50")
            app.move(*self.canvas_point(app, 60, 20))
            app.move(*self.canvas_point(app, -40, -55))  # above and left of the window
            app.wait_state("status", "Invalid Selection,w:-140,h:-105")
            app.move(*self.canvas_point(app, 150, 700))  # below the window
            app.wait_state("status", "x:100 y:50 w:6 h:650")
        finally:
            self.x.run("xdotool", "mouseup", "1")
        self.assertIsNone(harness.first_difference(app.wait_idle(), harness.empty_view(8, (100, 50, 50, 431))))
        self.assertTrue(app.menu_enabled("Save selected"))
        # A drag wider than a row of cells is kept but shown only by a later repaint.
        app.drag_canvas([(10, 10), (90, 30)])
        time.sleep(0.3)
        self.assertEqual(app.status(), "Invalid Selection,w:-10,h:-10")
        self.assertFalse(app.menu_enabled("Save selected"))
        app.menu("x1")
        app.wait_state("status", "x:10 y:10 w:10 h:20")

    def test_right_click_moves_the_rows(self):
        data = bytes((i * 13) & 0xFF for i in range(100000))
        app = self.start(self.program_path(self.fixture("big.bin", data)))
        self.widen(app, 10)
        app.click_canvas(83, 20, button=3)  # 80 x 60 / 10 = 480 rows, plus 20
        app.wait_title("Vexelor, sprsize:10 disp:5000 zoom:1")
        self.assertEqual(app.scroll("RowScroll")[0], 500)
        # The click counts where the button comes up.
        app.drag_canvas([(3, 200), (3, 100), (3, 20)], button=3)
        app.wait_title("Vexelor, sprsize:10 disp:5200 zoom:1")
        app.menu("x8")  # the zoom does not enter
        app.wait_title("Vexelor, sprsize:10 disp:5200 zoom:8")
        app.click_canvas(100, 5, button=3)  # 96 x 60 / 10 = 576, plus 5
        app.wait_title("Vexelor, sprsize:10 disp:11010 zoom:8")
        self.assertEqual(app.status(), "Invalid Selection,w:0,h:0")  # no selection made

    def test_right_click_stops_at_the_last_row(self):
        app = self.start(self.program_path(self.fixture("small.bin", bytes(1000))))
        app.click_canvas(600, 400, button=3)
        app.wait_title("Vexelor, sprsize:1 disp:999 zoom:1")  # 1000 - (2 - 1)
        self.assertEqual(app.scroll("RowScroll"), (999, 0, 1000, 2))


if __name__ == "__main__":
    harness.main()
