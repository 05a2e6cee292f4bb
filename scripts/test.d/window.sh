#!/usr/bin/env bash
# Functional test of the real window: starts the built app-quillora on a
# virtual X display with a temporary HOME, checks the window and the start-up
# lines, photographs it, closes it as a window manager would, then starts it a
# second time and ends it with Quit from the menu bar. Prints "SUITE-RESULT <passed> <failed>" last.
set -uo pipefail
ROOT=${ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
BUILD=${BUILD:-build-test}
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac
APP="$BUILD/app-quillora"
X11_WINDOW="$ROOT/scripts/x11_window.py"
# Debian's interpreter, which has python3-xlib (another python3 may come first on PATH).
PYTHON=/usr/bin/python3
SHOTS="$ROOT/build-artifacts"

if [ -z "${QUILLORA_WINDOW_TEST_DISPLAY:-}" ]; then
  if [ ! -x "$APP" ]; then
    echo "window: $APP is not built"
    echo "SUITE-RESULT 0 1"
    exit 1
  fi
  # Re-run this script inside a virtual display (and a session bus, which
  # GTK's accessibility bridge looks for).
  export QUILLORA_WINDOW_TEST_DISPLAY=1 ROOT BUILD
  xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- bash "$0"
  status=$?
  [ $status -eq 0 ] || [ $status -eq 1 ] || { echo "window: the virtual display failed ($status)"; echo "SUITE-RESULT 0 1"; }
  exit $status
fi

PASSED=0
FAILED=0
check() {  # check NAME COMMAND...
  local name=$1
  shift
  if "$@"; then
    echo "PASS $name"
    PASSED=$((PASSED + 1))
  else
    echo "FAIL $name"
    FAILED=$((FAILED + 1))
  fi
}

WORK=$(mktemp -d)
APP_PID=
cleanup_app() {
  if [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; then
    kill "$APP_PID" 2>/dev/null
    wait "$APP_PID" 2>/dev/null
  fi
  APP_PID=
}
cleanup() {
  cleanup_app
  rm -rf "$WORK"
}
trap cleanup EXIT

TEST_HOME="$WORK/home"
mkdir -p "$TEST_HOME"
CONFIG_DIR="$TEST_HOME/.config/com.quillora.app"

# The test environment only: WebKit's sandbox needs user namespaces that a
# root CI session may not have, and Xvfb has no GPU for compositing.
start_app() {  # start_app LOG
  env -u XDG_CONFIG_HOME HOME="$TEST_HOME" ASAN_OPTIONS=detect_leaks=0 \
    WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1 WEBKIT_DISABLE_COMPOSITING_MODE=1 \
    "$APP" >"$1.out" 2>"$1" &
  APP_PID=$!
}

wait_for_window() {  # prints "<id> <width> <height>" once mapped, within 60 s
  local i
  for i in $(seq 1 120); do
    "$PYTHON" "$X11_WINDOW" find Quillora 2>/dev/null && return 0
    kill -0 "$APP_PID" 2>/dev/null || return 1
    sleep 0.5
  done
  return 1
}

# Spread of the pixel values of the window's page area (below the menu bar):
# zero for a blank page.
page_spread() {  # page_spread SHOT
  convert "$1" -crop 1000x760+0+30 +repage -colorspace Gray -format "%[fx:standard_deviation]" info: 2>/dev/null
}

wait_for_page() {  # photographs until the page shows something, within 30 s
  local i spread
  for i in $(seq 1 30); do
    import -window root "$1" 2>/dev/null
    spread=$(page_spread "$1")
    awk -v s="${spread:-0}" 'BEGIN { exit !(s > 0.001) }' && return 0
    sleep 1
  done
  return 1
}

# The exit status of the process once it ended, or 124 when it did not end within 30 s.
wait_for_exit() {
  local i status
  for i in $(seq 1 60); do
    if ! kill -0 "$APP_PID" 2>/dev/null; then
      wait "$APP_PID"
      status=$?
      APP_PID=
      return $status
    fi
    sleep 0.5
  done
  return 124
}

# Closes the window as a window manager's close button does.
close_and_wait() {
  "$PYTHON" "$X11_WINDOW" close Quillora || return 125
  wait_for_exit
}

# Chooses Quit in the application menu with the keyboard: F10 opens the first
# menu of the menu bar, whose items are About, a separator and Quit.
quit_and_wait() {
  "$PYTHON" "$X11_WINDOW" keys F10 Down Down Return || return 125
  wait_for_exit
}

# The start-up hook runs right after the window is created, so its lines may
# come a moment after the window is mapped.
has_line() {  # has_line LOG LINE: waits up to 30 s for the line
  local i
  for i in $(seq 1 60); do
    grep -qxF -- "$2" "$1" && return 0
    sleep 0.5
  done
  return 1
}
has_prefix() { grep -q -- "^$2" "$1"; }
lacks_prefix() { ! grep -q -- "^$2" "$1"; }
is_size() { [ "$(echo "$1" | cut -d' ' -f2-)" = "1000 800" ]; }
is_status() { [ "$1" -eq "$2" ]; }

# ---- First start: no configuration directory yet.
LOG1="$WORK/first.log"
start_app "$LOG1"
window=$(wait_for_window)
check "the window titled Quillora is mapped" test -n "$window"
check "the window is 1000 x 800 ($window)" is_size "$window"
mkdir -p "$SHOTS"
SHOT="$SHOTS/window.png"
check "the page is drawn (screenshot $SHOT)" wait_for_page "$SHOT"
check "created missing directory line" has_line "$LOG1" "created missing directory: \"$CONFIG_DIR\""
check "database_url line" has_line "$LOG1" "database_url: sqlite://$CONFIG_DIR/database.db"
# Let the page's first calls and their clean-up run before closing: a fault
# there ends the process, and the close below then fails.
sleep 3
check "the application is still running after its first page calls" kill -0 "$APP_PID"
close_and_wait
status=$?
check "closing the window ends the process with status 0 (got $status)" is_status "$status" 0
cleanup_app

# ---- Second start: the directory exists now.
LOG2="$WORK/second.log"
start_app "$LOG2"
window=$(wait_for_window)
check "second start: the window is mapped" test -n "$window"
check "second start: database_url line" has_line "$LOG2" "database_url: sqlite://$CONFIG_DIR/database.db"
check "second start: no created missing directory line" lacks_prefix "$LOG2" "created missing directory: "
quit_and_wait
status=$?
check "second start: Quit in the application menu ends the process with status 0 (got $status)" is_status "$status" 0

if [ "$FAILED" -gt 0 ]; then
  echo "--- standard error of the first start"; cat "$LOG1"
  echo "--- standard error of the second start"; cat "$LOG2" 2>/dev/null
fi
echo "SUITE-RESULT $PASSED $FAILED"
[ "$FAILED" -eq 0 ]
