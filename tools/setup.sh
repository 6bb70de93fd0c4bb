#!/usr/bin/env bash
# Installs what the IDE needs on Debian 12, builds it, and then either starts
# it ("run") or runs every test ("test"). Safe to run again: it installs
# only what is missing and rebuilds only what changed.
set -euo pipefail

mode=${1:-run}
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZORVIK_BUILD_DIR:-$here/build}

# clang and its runtime build the fuzz targets (tools/fuzz.sh). The desktop
# tools check the installed files (tst_install); xdotool types into the real
# program under Xvfb (tst_e2e_commandline); dpkg-dev, file and lintian make
# and check the Debian package (tools/package.sh). The AT-SPI bus, D-Bus and
# Python's GObject bindings for libatspi let the accessibility test read the
# window as a screen reader does. Neovim is the real client that drives the
# language server (tst_e2e_lsp).
packages=(build-essential cmake qt6-base-dev qt6-base-dev-tools libqscintilla2-qt6-dev
          algol68g xvfb xauth xterm fonts-dejavu-core clang libclang-rt-14-dev
          desktop-file-utils appstream shared-mime-info xdg-utils libglib2.0-bin xdotool
          dpkg-dev file lintian
          at-spi2-core dbus dbus-daemon python3-gi gir1.2-atspi-2.0
          neovim)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  echo "Installing: ${missing[*]}"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)"

case "$mode" in
  run)
    # The IDE keeps its settings file and help text in the folder it starts in.
    cd "$build" && exec ./zorvik ;;
  test)
    ctest --test-dir "$build" --output-on-failure ;;
  *)
    echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac
