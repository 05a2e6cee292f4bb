#!/usr/bin/env bash
# Checks what a learner installs: the install target into a temporary prefix
# (desktop entry, AppStream metadata, icons), then the Debian package built by
# scripts/build-deb.sh (control fields, contents), unpacked and started on a
# virtual display with a temporary HOME: its window, its page, its WM_CLASS
# against the entry, and its end when closed.
# Prints "SUITE-RESULT <passed> <failed>" last.
set -uo pipefail
ROOT=${ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
BUILD=${BUILD:-build-test}
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac
SHOTS="$ROOT/build-artifacts"

if [ -z "${QUILLORA_WINDOW_TEST_DISPLAY:-}" ] && [ ! -f "$BUILD/cmake_install.cmake" ]; then
  echo "package: $BUILD is not configured"
  echo "SUITE-RESULT 0 1"
  exit 1
fi
source "$ROOT/scripts/test.d/lib/window_session.sh"
run_in_virtual_display "$0"

use_work_dir
VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
# The application id as the build defines it (CMakeLists.txt's QUILLORA_APP_ID).
APP_ID=$(sed -n 's/.*kAppIdentifier = "\([^"]*\)".*/\1/p' "$BUILD/generated/base/app_identity.hpp")

entry_value() { sed -n "s/^$2=//p" "$1"; }  # entry_value FILE KEY
has_value() { [ "$(entry_value "$1" "$2")" = "$3" ]; }
png_matches_folder() {  # the PNG's pixel size is the one its NNxNN folder names
  local size
  size=$(basename "$(dirname "$(dirname "$1")")")
  [ "$(identify -format "%wx%h" "$1" 2>/dev/null)" = "$size" ]
}
only_file_in() { [ "$(ls "$1")" = "$2" ]; }

# ---- The install target.
PREFIX="$WORK/prefix"
cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" 2>&1
check "cmake --install into a temporary prefix" test -x "$PREFIX/bin/app-quillora"
check "only the application executable is installed in bin" only_file_in "$PREFIX/bin" app-quillora
# The executable loads it from ../lib/quillora when media is first used.
check "the media codecs module is installed in lib/quillora" only_file_in "$PREFIX/lib/quillora" libquillora-media.so
ENTRY="$PREFIX/share/applications/$APP_ID.desktop"
METAINFO="$PREFIX/share/metainfo/$APP_ID.metainfo.xml"
check "desktop-file-validate accepts the entry" desktop-file-validate "$ENTRY"
check "appstreamcli validate accepts the metadata" appstreamcli validate --no-net "$METAINFO"
check "the entry starts app-quillora" has_value "$ENTRY" Exec app-quillora
check "the entry's icon is named after the application id" has_value "$ENTRY" Icon "$APP_ID"
check "the entry's StartupWMClass is the application id" has_value "$ENTRY" StartupWMClass "$APP_ID"
check "the metadata names the release $VERSION" grep -q "<release version=\"$VERSION\"" "$METAINFO"
check "the scalable icon is the page's icon" cmp -s "$ROOT/ui/public/app-icon.svg" \
  "$PREFIX/share/icons/hicolor/scalable/apps/$APP_ID.svg"
for size in 48 128 256; do
  check "the ${size}x$size icon has that size" \
    png_matches_folder "$PREFIX/share/icons/hicolor/${size}x$size/apps/$APP_ID.png"
done

# ---- The Debian package.
started=$(date +%s)
# A build folder beside the test build (the script empties it first), so
# that ccache's results of an earlier run serve again.
bash "$ROOT/scripts/build-deb.sh" "$BUILD-deb" >"$WORK/deb.log" 2>&1
DEB="$BUILD-deb/quillora_${VERSION}_amd64.deb"
echo "package: built in $(($(date +%s) - started)) s, $(stat -c %s "$DEB" 2>/dev/null) bytes"
check "scripts/build-deb.sh builds quillora_${VERSION}_amd64.deb" test -f "$DEB"
dpkg-deb --info "$DEB" >"$WORK/info" 2>&1
dpkg-deb --contents "$DEB" >"$WORK/contents" 2>&1
depends=$(sed -n 's/^ Depends: //p' "$WORK/info")
# FFmpeg's and LAME's packages come from the media codecs module, which the executable does not link.
for dependency in libgtk-3-0 libwebkit2gtk-4.1-0 libsqlite3-0 libavformat59 libavcodec59 libmp3lame0 \
  speech-dispatcher speech-dispatcher-espeak-ng fonts-noto-cjk; do
  check "the package depends on $dependency" grep -qE "(^|, )$dependency( |,|$)" <<<"$depends"
done
check "the package's section is education" grep -qx " Section: education" "$WORK/info"
check "the package names a maintainer" grep -qE "^ Maintainer: .+ <.+@.+>$" "$WORK/info"
check "the package has a long description" grep -qE "^  [A-Za-z]" "$WORK/info"
check "every packaged file is under /usr" bash -c '! awk "{print \$6}" "$1" | grep -v "^\./usr/"' _ "$WORK/contents"
check "no devhost, test, build or source file is packaged" \
  bash -c '! grep -Ei "devhost|test|bench|fuzz|cmake|\.(o|a|cpp|hpp|h|ts|tsx)$" "$1"' _ "$WORK/contents"
check "the copyright file is packaged" grep -q " \./usr/share/doc/quillora/copyright$" "$WORK/contents"
check "the media codecs module is packaged" grep -q " \./usr/lib/quillora/libquillora-media\.so$" "$WORK/contents"

# ---- The unpacked executable.
UNPACKED="$WORK/root"
dpkg-deb -x "$DEB" "$UNPACKED"
APP="$UNPACKED/usr/bin/app-quillora"
MODULE="$UNPACKED/usr/bin/../lib/quillora/libquillora-media.so"
check "the unpacked executable has its media codecs module where it looks" test -f "$MODULE"
check "every library the module needs is installed" bash -c '! ldd "$1" | grep -q "not found"' _ "$MODULE"
TEST_HOME="$WORK/home"
mkdir -p "$TEST_HOME" "$SHOTS"
start_app "$WORK/unpacked.log"
window=$(wait_for_window)
check "the unpacked executable maps its window Quillora" test -n "$window"
check "its page is drawn (screenshot $SHOTS/package-window.png)" wait_for_page "$SHOTS/package-window.png"
wm_class=$("$PYTHON" "$X11_WINDOW" wmclass Quillora)
wm_class_entry=$(entry_value "$UNPACKED/usr/share/applications/$APP_ID.desktop" StartupWMClass)
check "its WM_CLASS ($wm_class) has the entry's StartupWMClass ($wm_class_entry) as its class" \
  test "${wm_class#* }" = "$wm_class_entry"
close_and_wait
status=$?
check "closing its window ends it with status 0 (got $status)" is_status "$status" 0

if [ "$FAILED" -gt 0 ]; then
  echo "--- package build"; tail -30 "$WORK/deb.log"
  echo "--- dpkg-deb --info"; cat "$WORK/info"
  echo "--- standard error of the unpacked executable"; cat "$WORK/unpacked.log" 2>/dev/null
fi
echo "SUITE-RESULT $PASSED $FAILED"
[ "$FAILED" -eq 0 ]
