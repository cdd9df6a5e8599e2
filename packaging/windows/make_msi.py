#!/usr/bin/env python3
"""Builds the Windows installer from a Windows build folder with wixl.

    make_msi.py --build build-windows [--version X.Y.Z] [--output FILE]

The build folder holds vexelor.exe, vexelor-jpeg.exe, vexelor-cli.exe, icons/vexelor.ico and
packaging/README.txt (as the Windows build makes them). The version defaults
to the project's; the output to <build>/vexelor-<version>-windows-x64.msi.
Prints the path of the installer."""

import argparse
import math
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "vexelor.wxs")


def project_version():
    text = open(os.path.join(HERE, "..", "..", "CMakeLists.txt"), encoding="utf-8").read()
    return re.search(r"project\(vexelor VERSION (\d+\.\d+\.\d+)", text).group(1)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--version", default=project_version())
    parser.add_argument("--output")
    args = parser.parse_args()
    if not re.fullmatch(r"\d+\.\d+\.\d+", args.version):
        sys.exit("make_msi.py: the version must be X.Y.Z, not %r" % args.version)
    build = os.path.abspath(args.build)
    output = args.output or os.path.join(build, "vexelor-%s-windows-x64.msi" % args.version)
    files = {
        "programs": [os.path.join(build, name) for name in ("vexelor.exe", "vexelor-jpeg.exe", "vexelor-cli.exe")],
        "icon": os.path.join(build, "icons", "vexelor.ico"),
        "read-me": os.path.join(build, "packaging", "README.txt"),
    }
    installed = files["programs"] + [files["read-me"]]
    for path in installed + [files["icon"]]:
        if not os.path.isfile(path):
            sys.exit("make_msi.py: %s is missing: build the Windows programs first" % path)
    size_kb = math.ceil(sum(os.path.getsize(p) for p in installed) / 1024)
    partial = output + ".part"
    # wixl takes the files' names relative to the folder it runs in.
    subprocess.run(["wixl", "--arch", "x64", "--output", os.path.abspath(partial),
                    "-D", "Version=" + args.version, "-D", "SizeKB=%d" % size_kb, SOURCE], check=True, cwd=build)
    shutil.rmtree(os.path.join(build, "Icon"), ignore_errors=True)  # wixl's copy of the icon, left behind
    os.replace(partial, output)
    print(output)


if __name__ == "__main__":
    main()
