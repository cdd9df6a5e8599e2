"""The display-scale scenarios of test_display_scale.py for the Windows
programs under Wine, at 96, 144 and 192 DPI (the prefix's LogPixels: k = 1,
2 and 2), in a Wine prefix of their own so that the other tests keep 96."""

import subprocess

import winharness
from test_display_scale import Scenarios

winharness.PREFIX += "-scaled"

DPI_OF_SCALE = {1: 96, 2: 192}


class WinDisplayScaleTest(Scenarios, winharness.WinGuiTest):
    scales = (1, 2)
    binary = winharness.VEXELOR_EXE
    compact_binary = winharness.VEXELOR_JPEG_EXE
    dpi = None

    @classmethod
    def setUpClass(cls):
        cls.set_dpi(96)
        cls.open_session()

    @classmethod
    def open_session(cls):
        cls.session = winharness.WineSession(screen=(3000, 2400))  # room for the window at twice its size
        cls.x = cls.session.x

    @classmethod
    def set_dpi(cls, dpi):
        """The prefix's DPI, for programs started afterwards (no session may be running)."""
        winharness.prepare()
        env = winharness.wine_env()
        env.pop("DISPLAY", None)
        quiet = dict(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        subprocess.run(["wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                        "/d", str(dpi), "/f"], check=True, timeout=120, **quiet)
        subprocess.run(["wineserver", "-w"], timeout=120, env=env)
        cls.dpi = dpi

    def use_dpi(self, dpi):
        if dpi == type(self).dpi:
            return
        type(self).session.stop()
        type(self).set_dpi(dpi)
        type(self).open_session()

    def start_at(self, k, *args, binary=None, dpi=None):
        self.use_dpi(dpi or DPI_OF_SCALE[k])
        app = self.start(*args, binary=binary)
        app.k = k
        self.assertEqual(app.state().get("scale"), str(k))
        return app

    def screen_of(self, app, x, y):
        cx, cy = app.client_origin
        return cx + x * app.k, cy + y * app.k

    def inner_size(self, app):
        return app.inner_size()

    def test_150_percent_rounds_to_scale_2(self):
        app = self.start_at(2, dpi=144)
        self.assertEqual(self.inner_size(app), (1320, 1220))
        self.stop_app(app)


if __name__ == "__main__":
    winharness.main()
