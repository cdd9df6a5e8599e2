"""Checks the Windows installer: its tables as msiinfo reads them, then a
whole life under Wine: install, the installed files, shortcuts and keys,
"Open with" on a file, an upgrade to a newer version, and uninstall.

    python3 tests/package/test_windows_msi.py --build build-windows

The installer is made from the build folder's programs by
packaging/windows/make_msi.py, once at the project's version and once at a
higher one for the upgrade. The life under Wine runs in the Windows GUI
tests' prefix and session (tests/gui/winharness.py); it leaves the prefix as
it found it, and checks that it does.

Not checked here, as Wine cannot show it: how Explorer lists the program
under "Open with" and the entry in "Apps & features" (only the keys they are
read from are), the .lnk files as Explorer resolves them (only the target,
folder and icon they hold), elevation and the consent prompt of a per-machine
install, and Windows Installer's own validation (ICE) rules. Wine's installer
puts the shortcuts of a per-machine install into the user's Start menu, not
all users': the test looks for them where the installer's log says its
ProgramMenuFolder is, and checks the per-machine setting in the tables."""

import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(SOURCE, "tests", "gui"))

import harness  # noqa: E402
import winharness  # noqa: E402
from winharness import PREFIX, winpath  # noqa: E402

BUILD = None  # set from the command line
NAME, PUBLISHER = "Vexelor", "The Vexelor developers"
INSTALLED = ["README.txt", "vexelor-cli.exe", "vexelor-jpeg.exe", "vexelor.exe"]
PROGRAM_FOLDER = r"C:\Program Files\Vexelor"
SHORTCUTS = {"Vexelor.lnk": "vexelor.exe", "Vexelor JPEG.lnk": "vexelor-jpeg.exe"}
APPLICATION_KEY = r"HKLM\Software\Classes\Applications\vexelor.exe"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
UPGRADE_CODE = "{4383A224-A5CB-41A6-8D4C-D13CB9D7A2B0}"


def project_version():
    with open(os.path.join(SOURCE, "CMakeLists.txt"), encoding="utf-8") as f:
        text = f.read()
    return re.search(r"project\(vexelor VERSION (\d+\.\d+\.\d+)", text).group(1)


def make_msi(version, folder):
    out = os.path.join(folder, "vexelor-%s-windows-x64.msi" % version)
    subprocess.run([sys.executable, os.path.join(SOURCE, "packaging", "windows", "make_msi.py"), "--build", BUILD,
                    "--version", version, "--output", out], check=True, stdout=subprocess.DEVNULL, timeout=120)
    return out


def msi_table(msi, table):
    """The rows of a table as lists of texts (msiinfo export, header left out)."""
    out = subprocess.run(["msiinfo", "export", msi, table], check=True, capture_output=True, timeout=60).stdout
    lines = out.decode("utf-8").split("\r\n" if b"\r\n" in out else "\n")
    return [line.split("\t") for line in lines[3:] if line]


def host_path(windows_path):
    """Where a C: path of the prefix is on this machine."""
    drive, rest = windows_path[:2], windows_path[2:]
    assert drive.upper() == "C:", windows_path
    return os.path.join(PREFIX, "drive_c", *rest.strip("\\").split("\\"))


def built(name):
    """The build folder's file that the installer installs as name."""
    return os.path.join(BUILD, "packaging", name) if name == "README.txt" else os.path.join(BUILD, name)


def installed_kb():
    return math.ceil(sum(os.path.getsize(built(name)) for name in INSTALLED) / 1024)


def packed_guid(guid):
    """A product code as Windows Installer names its keys: {AB0A25AC-02D2-...}
    becomes CA52A0BA2D20...: the first three groups reversed, then each byte's
    two digits swapped."""
    groups = guid.strip("{}").split("-")
    rest = "".join(groups[3:])
    return "".join(g[::-1] for g in groups[:3]) + "".join(rest[i + 1] + rest[i] for i in range(0, len(rest), 2))


def split_command_line(line):
    """Splits a command line as CreateProcess's programs do (quotes group,
    backslashes before a quote left aside: the commands here have none)."""
    return [m.group(1) if m.group(1) is not None else m.group(2) for m in re.finditer(r'"([^"]*)"|(\S+)', line)]


def read_lnk(path):
    """What a shortcut file holds: {target, working_dir, icon} (the parts of
    the shell link format a shortcut made by the installer carries)."""
    with open(path, "rb") as f:
        data = f.read()
    if struct.unpack_from("<I", data, 0)[0] != 0x4C:
        raise ValueError("%s is no shell link" % path)
    flags = struct.unpack_from("<I", data, 0x14)[0]
    at, found = 0x4C, {}
    if flags & 0x1:  # the target as an item id list
        at += 2 + struct.unpack_from("<H", data, at)[0]
    if flags & 0x2:  # link info: the target's local path
        size, header = struct.unpack_from("<II", data, at)
        base = struct.unpack_from("<I", data, at + 16)[0]
        found["target"] = data[at + base:data.index(b"\0", at + base)].decode("latin-1")
        if header >= 0x24:
            wide = struct.unpack_from("<I", data, at + 28)[0]
            end = at + wide
            while data[end:end + 2] != b"\0\0":
                end += 2
            found["target"] = data[at + wide:end].decode("utf-16-le")
        at += size
    unicode = bool(flags & 0x80)
    for bit, name in ((0x4, "name"), (0x8, "relative_path"), (0x10, "working_dir"), (0x20, "arguments"),
                      (0x40, "icon")):
        if flags & bit:
            count = struct.unpack_from("<H", data, at)[0]
            size = count * (2 if unicode else 1)
            raw = data[at + 2:at + 2 + size]
            found[name] = (raw.decode("utf-16-le") if unicode else raw.decode("latin-1")).rstrip("\0")
            at += 2 + size
    return found


class TablesTest(unittest.TestCase):
    """The installer's database as msiinfo reads it, without Wine."""

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="vexelor-msi-")
        cls.msi = make_msi(project_version(), cls.dir)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def table(self, name):
        return msi_table(self.msi, name)

    def test_product_properties(self):
        props = dict(row[:2] for row in self.table("Property"))
        expected = {"ProductName": NAME, "Manufacturer": PUBLISHER, "ProductVersion": project_version(),
                    "UpgradeCode": UPGRADE_CODE, "ALLUSERS": "1", "ARPPRODUCTICON": "vexelor.ico",
                    "ARPSIZE": str(installed_kb())}
        self.assertEqual({k: props.get(k) for k in expected}, expected)
        self.assertRegex(props.get("ProductCode", ""), r"^\{[0-9A-F-]{36}\}$")

    def test_summary_is_a_64_bit_compressed_package(self):
        out = subprocess.run(["msiinfo", "suminfo", self.msi], check=True, capture_output=True, text=True).stdout
        self.assertRegex(out, r"(?m)^Template: x64;1033$")
        # Word count: compressed, long file names, elevated (a per-machine install).
        self.assertRegex(out, r"(?m)^Source: 2 ")

    def test_files_go_into_program_files_vexelor_as_64_bit_components(self):
        dirs = {row[0]: row[1:] for row in self.table("Directory")}
        self.assertEqual(dirs["INSTALLDIR"], ["ProgramFiles64Folder", "Vexelor"])
        files = {row[2]: (row[1], int(row[3])) for row in self.table("File")}
        self.assertEqual(sorted(files), INSTALLED)
        for name, (_, size) in files.items():
            self.assertEqual(size, os.path.getsize(built(name)), name)
        components = {row[0]: row for row in self.table("Component")}
        for name, (component, _) in files.items():
            row = components[component]
            self.assertEqual(row[2], "INSTALLDIR", name)
            self.assertTrue(int(row[3]) & 256, name + ": a 64-bit component")

    def test_shortcuts_in_the_start_menu_with_the_icon(self):
        rows = {row[2]: row for row in self.table("Shortcut")}
        self.assertEqual(sorted(rows), ["Vexelor", "Vexelor JPEG"])
        for name, target in (("Vexelor", "[#vexelor.exe]"), ("Vexelor JPEG", "[#vexelor_jpeg.exe]")):
            row = rows[name]
            self.assertEqual((row[1], row[4], row[8], row[11]), ("ProgramMenuFolder", target, "vexelor.ico",
                                                                 "INSTALLDIR"), name)
        self.assertEqual([row[0] for row in self.table("Icon")], ["vexelor.ico"])

    def test_open_with_keys_take_no_file_type(self):
        rows = {(row[2], row[3]): row for row in self.table("Registry")}
        app = r"Software\Classes\Applications\vexelor.exe"
        self.assertEqual(rows[(app, "FriendlyAppName")][4], NAME)
        self.assertEqual(rows[(app + r"\shell\open\command", "")][4], '"[#vexelor.exe]" "%1"')
        for key, _ in rows:
            self.assertTrue(key.startswith(app), key + ": a key outside the program's own")
        self.assertEqual({row[1] for row in rows.values()}, {"2"}, "all under HKEY_LOCAL_MACHINE")

    def test_major_upgrade_replaces_older_versions_and_refuses_a_downgrade(self):
        upgrades = self.table("Upgrade")
        older = [r for r in upgrades if r[0] == UPGRADE_CODE and r[2] == project_version() and r[1] == ""]
        self.assertEqual(len(older), 1, upgrades)
        self.assertFalse(int(older[0][4]) & 2, "older versions are removed, not only detected")
        newer = [r for r in upgrades if r[0] == UPGRADE_CODE and r[1] == project_version()]
        self.assertEqual(len(newer), 1, upgrades)
        self.assertTrue(int(newer[0][4]) & 2, "a newer version is only detected")
        conditions = [r[0] for r in self.table("LaunchCondition")]
        self.assertIn("NOT " + newer[0][6], conditions)
        sequence = {row[0]: int(row[2]) for row in self.table("InstallExecuteSequence")}
        self.assertLess(sequence["FindRelatedProducts"], sequence["InstallValidate"])
        self.assertIn("RemoveExistingProducts", sequence)


def higher_version(version):
    major, minor, patch = (int(v) for v in version.split("."))
    return "%d.%d.%d" % (major, minor + 1, 0)


class InstallTest(winharness.WinGuiTest):
    """Install, use, upgrade and uninstall under Wine, in that order."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.dir_msi = tempfile.mkdtemp(prefix="vexelor-msi-")
        cls.version = project_version()
        cls.msi = make_msi(cls.version, cls.dir_msi)
        cls.newer = make_msi(higher_version(cls.version), cls.dir_msi)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir_msi, ignore_errors=True)
        super().tearDownClass()

    # --- the prefix --------------------------------------------------------------

    def wine(self, *args, check=True):
        # Without Wine's menu builder, which would copy the shortcuts into
        # this machine's own desktop menu (and keep msiexec's output open).
        env = dict(self.session.env, WINEDLLOVERRIDES=self.session.env["WINEDLLOVERRIDES"] + ";winemenubuilder.exe=d")
        return subprocess.run(["wine"] + list(args), env=env, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=120, check=check)

    def msiexec(self, action, msi):
        """Runs msiexec without questions; returns its verbose log."""
        log = os.path.join(self.dir, "msiexec%s-%s.log" % (action.replace("/", "-"), os.path.basename(msi)))
        r = self.wine("msiexec", action, winpath(msi), "/qn", "/l*v", winpath(log), check=False)
        text = ""
        if os.path.exists(log):
            with open(log, "rb") as f:
                raw = f.read()
            text = raw.decode("utf-16") if raw[:2] in (b"\xff\xfe", b"\xfe\xff") else raw.decode("latin-1")
        if r.returncode != 0:
            self.fail("msiexec %s %s ended with %d\n%s" % (action, os.path.basename(msi), r.returncode, text[-3000:]))
        return text

    def registry(self, key):
        """{key: {value name: data}} for a key and all below it ({} when absent)."""
        r = self.wine("reg", "query", key, "/s", check=False)
        tree, current = {}, None
        for line in r.stdout.decode("utf-8", errors="replace").splitlines():
            if line.startswith("HKEY_"):
                current = tree.setdefault(line.strip(), {})
            elif current is not None:
                m = re.match(r"^\s{4}(.*?)\s{4}(REG_\w+)(?:\s{4}(.*))?$", line)
                if m:
                    current[m.group(1)] = m.group(3) or ""
        return tree

    def snapshot(self):
        """Every file of drive C: (temporary folders aside) and every key and value under
        HKLM\\Software and HKCU\\Software."""
        files = set()
        drive = os.path.join(PREFIX, "drive_c")
        for folder, dirs, names in os.walk(drive):
            rel = os.path.relpath(folder, drive).lower()
            if re.match(r"(windows/temp|users/[^/]+/(appdata/local/)?temp)(/|$)", rel):
                continue
            files.update(os.path.join(rel, n) for n in dirs + names)
        # Windows Installer makes its own cache folder at the first install of
        # a fresh system; what it leaves inside it still counts.
        files = {f for f in files if f.lower() != "windows/installer"}
        keys = {}
        for root in (r"HKLM\Software", r"HKCU\Software"):
            keys.update(self.registry(root))
        return files, keys

    def assertSameAsBefore(self, before, after):
        (files0, keys0), (files1, keys1) = before, after
        self.assertEqual(sorted(files1 - files0), [], "files left behind")
        # Windows Installer's own empty bookkeeping keys, made at the first
        # install of a fresh system, are not ours; a value in them still counts.
        own = re.compile(r"HKEY_(LOCAL_MACHINE|CURRENT_USER)\\Software\\(Classes\\Installer|"
                         r"Microsoft\\(Windows\\CurrentVersion\\)?Installer)(\\|$)", re.I)
        left = [k for k in keys1 if k not in keys0 and not (own.match(k) and not keys1[k])]
        self.assertEqual(sorted(left), [], "keys left behind")
        changed = {k: (keys0[k], v) for k, v in keys1.items() if k in keys0 and v != keys0[k]}
        self.assertEqual(changed, {}, "values left changed")

    def product_entries(self):
        """The "Apps & features" entries of Vexelor: {key: values}."""
        return {k: v for k, v in self.registry(UNINSTALL_KEY).items() if v.get("DisplayName") == NAME}

    # --- the life ------------------------------------------------------------------

    def assertInstalled(self, version, log):
        folder = host_path(PROGRAM_FOLDER)
        self.assertEqual(sorted(os.listdir(folder)), INSTALLED)
        for name in INSTALLED:
            with open(os.path.join(folder, name), "rb") as a, open(built(name), "rb") as b:
                self.assertEqual(a.read(), b.read(), name)
        # The Start menu: a shortcut to each program, with the icon.
        start_menu = re.search(r"ProgramMenuFolder = (.*?)\r?$", log, re.M).group(1)
        for lnk, program in SHORTCUTS.items():
            link = read_lnk(os.path.join(host_path(start_menu), lnk))
            self.assertEqual(link.get("target", "").lower(), (PROGRAM_FOLDER + "\\" + program).lower(), lnk)
            self.assertEqual(link.get("working_dir", "").rstrip("\\").lower(), PROGRAM_FOLDER.lower(), lnk)
            icon = link.get("icon", "")
            self.assertTrue(icon.lower().endswith(".ico") and os.path.isfile(host_path(icon)), lnk + ": " + icon)
        # "Open with": the friendly name and the open command, no file type.
        app = self.registry(APPLICATION_KEY)
        self.assertEqual(app[APPLICATION_KEY.replace("HKLM", "HKEY_LOCAL_MACHINE")].get("FriendlyAppName"), NAME)
        command = app[APPLICATION_KEY.replace("HKLM", "HKEY_LOCAL_MACHINE") + r"\shell\open\command"]["(Default)"]
        self.assertEqual(command, '"%s\\vexelor.exe" "%%1"' % PROGRAM_FOLDER)
        self.assertFalse(any("SupportedTypes" in k for k in app), "offered for every file type")
        # One "Apps & features" entry: name, version, publisher, size, icon.
        entries = self.product_entries()
        self.assertEqual(len(entries), 1, sorted(entries))
        key, values = next(iter(entries.items()))
        self.assertEqual((values.get("DisplayVersion"), values.get("Publisher")), (version, PUBLISHER))
        # The size in KB: Windows writes it as EstimatedSize, Wine as Size.
        size = values.get("EstimatedSize", "0x0")
        self.assertEqual(int(values.get("Size", "0") if size == "0x0" else size, 0), installed_kb())
        # The icon, which the entry takes from the installer's own record of the product.
        product = "HKEY_LOCAL_MACHINE\\Software\\Classes\\Installer\\Products\\" + packed_guid(key.rsplit("\\", 1)[1])
        icon = self.registry(product).get(product, {}).get("ProductIcon", "")
        self.assertTrue(icon.endswith("vexelor.ico") and os.path.isfile(host_path(icon)), "ProductIcon " + icon)
        return command

    def open_with(self, command, path):
        """Runs the open command as the shell does for a file, and returns the program's run."""
        argv = split_command_line(command.replace("%1", winpath(path)))
        self.assertEqual(argv[1:], [winpath(path)])
        return self.start(argv[1], binary=host_path(argv[0]))

    def remove_installed(self):
        """Uninstalls what a run that did not finish left installed."""
        for key in self.product_entries():
            self.wine("msiexec", "/x", key.rsplit("\\", 1)[1], "/qn", check=False)

    def test_install_open_upgrade_uninstall(self):
        self.remove_installed()
        self.addCleanup(self.remove_installed)
        before = self.snapshot()

        command = self.assertInstalled(self.version, self.msiexec("/i", self.msi))

        data = bytes(range(256)) * 3
        dump = self.fixture("a dump file.bin", data)  # a space in the name, as the command must quote it
        app = self.open_with(command, dump)
        self.assertIsNone(harness.first_difference(app.wait_idle(), harness.picture(data)))
        app.request_close()
        self.assertEqual(app.wait_exit(), 0)

        self.assertInstalled(higher_version(self.version), self.msiexec("/i", self.newer))

        self.msiexec("/x", self.newer)
        self.assertSameAsBefore(before, self.snapshot())


if __name__ == "__main__":
    if len(sys.argv) > 2 and sys.argv[1] == "--build":
        BUILD = os.path.abspath(sys.argv[2])
        del sys.argv[1:3]
    else:
        sys.exit(__doc__)
    unittest.main(verbosity=2)
