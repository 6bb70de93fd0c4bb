#!/usr/bin/env bash
# Installs what the IDE needs on Debian 12, builds it, and then either starts
# it ("run") or runs every test ("test"). Safe to run again: it installs
# only what is missing and rebuilds only what changed.
set -euo pipefail

mode=${1:-run}
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZORVIK_BUILD_DIR:-$here/build}

# clang and its runtime build the fuzz targets (tools/fuzz.sh); xdotool types
# into the window in the end-to-end tests.
packages=(build-essential cmake qt6-base-dev qt6-base-dev-tools libqscintilla2-qt6-dev
          algol68g xvfb xauth xterm xdotool fonts-dejavu-core clang libclang-rt-14-dev)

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
