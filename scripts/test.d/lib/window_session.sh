# Shared by the suites that start the real window on the virtual display that
# the calling suite opened: PASS/FAIL bookkeeping, starting the application
# with a temporary HOME, waiting for its window, its page and its exit.
# The caller sets ROOT, and APP (the executable) and TEST_HOME before starting it.
# shellcheck shell=bash

# Re-runs the calling suite inside a virtual display (and a session bus, which
# GTK's accessibility bridge looks for) and ends with its status; inside that
# display it returns at once.
run_in_virtual_display() {  # run_in_virtual_display SCRIPT
  [ -n "${QUILLORA_WINDOW_TEST_DISPLAY:-}" ] && return 0
  export QUILLORA_WINDOW_TEST_DISPLAY=1 ROOT BUILD
  xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- bash "$1"
  local status=$?
  [ $status -eq 0 ] || [ $status -eq 1 ] || { echo "$(basename "$1" .sh): the virtual display failed ($status)"; echo "SUITE-RESULT 0 1"; }
  exit $status
}

X11_WINDOW="$ROOT/scripts/x11_window.py"
# Debian's interpreter, which has python3-xlib (another python3 may come first on PATH).
PYTHON=/usr/bin/python3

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

APP_PID=
cleanup_app() {
  if [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; then
    kill "$APP_PID" 2>/dev/null
    wait "$APP_PID" 2>/dev/null
  fi
  APP_PID=
}

# The speech service that the application started for a temporary home (and
# its output module) stays behind after it, often stuck on an utterance that
# no sound device plays: ends every process whose HOME is that home. (stderr
# is silenced before the read, so a process that ends meanwhile says nothing.)
stop_speech_service() {  # stop_speech_service HOME
  local environ pid
  [ -n "$1" ] || return 0
  for environ in /proc/[0-9]*/environ; do
    tr '\0' '\n' 2>/dev/null <"$environ" | grep -qxF "HOME=$1" || continue
    pid=${environ#/proc/}
    kill -KILL "${pid%/environ}" 2>/dev/null
  done
}

# Makes WORK, a temporary folder removed at exit, after the application and
# the speech services started for the homes inside it.
use_work_dir() {
  WORK=$(mktemp -d)
  trap 'cleanup_app; for home in "$WORK"/*/; do stop_speech_service "${home%/}"; done; rm -rf "$WORK"' EXIT
}

# The test environment only: WebKit's sandbox needs user namespaces that a
# root CI session may not have, and Xvfb has no GPU for compositing.
start_app() {  # start_app LOG
  env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME HOME="$TEST_HOME" ASAN_OPTIONS=detect_leaks=0 \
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

# How many pixels of one colour a region of a screenshot holds.
colour_pixels() {  # colour_pixels SHOT COLOUR GEOMETRY
  convert "$1" -crop "$3" +repage -fuzz 2% -fill black +opaque "$2" -fill white -opaque "$2" \
    -colorspace Gray -format "%[fx:round(mean*w*h)]" info: 2>/dev/null
}
PAGE_AREA=940x770+60+25
ANSWER_LINE=760x70+150+330
has_pixels() { [ "$(colour_pixels "$1" "$2" "$3")" -gt "$4" ]; }  # has_pixels SHOT COLOUR GEOMETRY MORE_THAN
has_no_pixels() { [ "$(colour_pixels "$1" "$2" "$3")" -lt "$4" ]; }  # has_no_pixels SHOT COLOUR GEOMETRY FEWER_THAN
PRIMARY="#1976d2"

# Photographs the window into SHOT until TEST SHOT [ARGS] holds, within 30 s
# (the page paints a key press a moment after the key).
shot_until() {  # shot_until SHOT TEST [ARGS...]
  local i shot=$1
  shift
  for i in $(seq 1 30); do
    import -window root "$shot" 2>/dev/null
    "$@" "$shot" && return 0
    sleep 1
  done
  return 1
}
key() { xdotool key --delay 150 "$@"; }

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

is_status() { [ "$1" -eq "$2" ]; }
