#!/usr/bin/env bash
# Installs what Vexelor needs on Debian or Ubuntu (with sudo when not root).
#   scripts/install-deps.sh run   only what building and running the Linux
#                                 programs needs (scripts/run.sh)
#   scripts/install-deps.sh       everything: also the tests, the Debian
#                                 package's checks, the Windows cross-build,
#                                 Wine and the Windows installer
#   scripts/install-deps.sh --list [run]   prints the packages, installs nothing
set -euo pipefail
list_only=0
if [ "${1:-}" = "--list" ]; then
  list_only=1
  shift
fi
set_name="${1:-all}"
case "$set_name" in
run | all) ;;
*) echo "usage: $0 [--list] [run|all]" >&2; exit 2 ;;
esac

# Building and running the Linux programs: compiler, CMake, FLTK, the image
# libraries, and python3 for the icon drawn at build time.
packages=(
  build-essential cmake
  libfltk1.3-dev libx11-dev libxext-dev libxrender-dev libpng-dev libjpeg-dev
  python3
)
if [ "$set_name" = all ]; then
  # The unit tests, benchmarks and GUI tests.
  packages+=(
    ccache pkg-config
    libgtest-dev libbenchmark-dev
    xvfb xdotool imagemagick x11-utils x11-xserver-utils
  )
  # The fuzzers (scripts/fuzz.sh): clang with libFuzzer and the sanitizers.
  packages+=(clang libclang-rt-14-dev)
  # The Debian package (scripts/package.sh) and its checks.
  packages+=(dpkg-dev file lintian desktop-file-utils appstream man-db)
  # The Windows cross-build (scripts/build-windows.sh), its tests under Wine,
  # and the Windows installer (wixl builds it, msiinfo reads it back).
  packages+=(
    g++-mingw-w64-x86-64 libz-mingw-w64-dev nasm ninja-build googletest
    wine wine64 fonts-wine
    wixl msitools
  )
fi
if [ "$list_only" -eq 1 ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
