#!/usr/bin/env bash
# Makes the Debian package in the build folder (`cpack -G DEB`) and checks
# it: the files it holds, the dependencies dpkg-shlibdeps computed, lintian
# (errors fail, warnings are shown), and an install with apt-get on this
# machine: `zorvik --version`, the menu entry and the file type, then the
# package removed again. Run after tools/setup.sh (CI does, as root); the
# install and removal go through sudo when you are not root.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZORVIK_BUILD_DIR:-$here/build}
app_id=io.github.zorvik.zorvik

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
fail() { echo "package check: $*" >&2; exit 1; }

cmake --build "$build" --target zorvik -j"$(nproc)"
rm -f "$build"/zorvik_*.deb
(cd "$build" && cpack -G DEB)

version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb="$build/zorvik_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $deb"
echo "== $deb"

echo "== contents"
contents=$(dpkg-deb -c "$deb")
echo "$contents"
expected=(./usr/bin/zorvik ./usr/libexec/zorvik/zorvik-keeper ./usr/share/zorvik/plimsohelp.txt
          ./usr/share/applications/$app_id.desktop ./usr/share/metainfo/$app_id.metainfo.xml
          ./usr/share/mime/packages/zorvik.xml
          ./usr/share/doc/zorvik/copyright ./usr/share/doc/zorvik/changelog.gz
          ./usr/share/man/man1/zorvik.1.gz)
for size in 16 24 32 48 128 256; do
  expected+=(./usr/share/icons/hicolor/${size}x${size}/apps/zorvik.png)
done
files=$(awk '$1 !~ /^d/ {print $6}' <<<"$contents" | sort)
[ "$files" = "$(printf '%s\n' "${expected[@]}" | sort)" ] || fail "the package holds other files than expected"

echo "== control"
dpkg-deb -f "$deb" Package Version Architecture Depends Section
depends=$(dpkg-deb -f "$deb" Depends)
# Named here, and found by dpkg-shlibdeps (names that start so).
for d in 'algol68g,' 'xterm | x-terminal-emulator,' 'libc6 ' 'libqt6widgets6 ' 'libqscintilla2-qt6-'; do
  [[ ", $depends," == *", $d"* ]] || fail "Depends lacks $d"
done

echo "== lintian"
lintian --fail-on error --display-info "$deb" || fail "lintian reports errors"

echo "== install"
installed=0
remove() { [ "$installed" -eq 0 ] || DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y --purge zorvik; }
trap remove EXIT
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "$deb" </dev/null
installed=1
[ "$(command -v zorvik)" = /usr/bin/zorvik ] || fail "zorvik is not on the PATH as /usr/bin/zorvik"
[ "$(zorvik --version)" = "zorvik $version" ] || fail "zorvik --version says '$(zorvik --version)'"
desktop-file-validate "/usr/share/applications/$app_id.desktop" || fail "the menu entry does not validate"
grep -qx 'Exec=zorvik %f' "/usr/share/applications/$app_id.desktop" || fail "the menu entry does not start zorvik"
probe=$(mktemp -d)
echo 'BEGIN SKIP END' >"$probe/x.a68"
type=$(XDG_CURRENT_DESKTOP=GNOME xdg-mime query filetype "$probe/x.a68")
rm -r "$probe"
[ "$type" = text/x-algol68 ] || fail "x.a68 is $type, not text/x-algol68, once installed"
echo "installed: $(zorvik --version), menu entry /usr/share/applications/$app_id.desktop, x.a68 is $type"

echo "== remove"
remove
installed=0
[ ! -e /usr/bin/zorvik ] && [ ! -e "/usr/share/applications/$app_id.desktop" ] || fail "files left after removal"
echo "package check passed: $(basename "$deb")"
