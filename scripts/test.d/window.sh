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
SHOTS="$ROOT/build-artifacts"

if [ -z "${QUILLORA_WINDOW_TEST_DISPLAY:-}" ] && [ ! -x "$APP" ]; then
  echo "window: $APP is not built"
  echo "SUITE-RESULT 0 1"
  exit 1
fi
source "$ROOT/scripts/test.d/lib/window_session.sh"
run_in_virtual_display "$0"

WORK=$(mktemp -d)
cleanup() {
  cleanup_app
  rm -rf "$WORK"
}
trap cleanup EXIT

TEST_HOME="$WORK/home"
mkdir -p "$TEST_HOME"
CONFIG_DIR="$TEST_HOME/.config/com.quillora.app"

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
