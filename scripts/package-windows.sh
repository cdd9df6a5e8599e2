#!/usr/bin/env bash
# Builds the Windows packages in build-windows/ (or $WIN_BUILD_DIR):
#   vexelor-<version>-windows-x64.zip  both programs, the command line and a read-me, to unpack anywhere
#   vexelor-<version>-windows-x64.msi  the installer (packaging/windows/vexelor.wxs, made with wixl)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${WIN_BUILD_DIR:-build-windows}"
scripts/build-windows.sh --target vexelor --target vexelor-jpeg --target vexelor-cli
rm -f "$build"/vexelor-*-windows-x64.zip "$build"/vexelor-*-windows-x64.msi
(cd "$build" && cpack -G ZIP >/dev/null)
python3 packaging/windows/make_msi.py --build "$build" >/dev/null
ls "$build"/vexelor-*-windows-x64.zip "$build"/vexelor-*-windows-x64.msi
