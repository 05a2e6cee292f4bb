#!/usr/bin/env bash
# Functional test of the real window: starts the built app-quillora on a
# virtual X display with a temporary HOME, checks the window and the start-up
# lines, photographs it, closes it as a window manager would, then starts it a
# second time and ends it with Quit from the menu bar; a third start types a
# practice run with the keyboard. Prints "SUITE-RESULT <passed> <failed>" last.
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

use_work_dir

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

# ---- The page's own calls through the real bridge: on opening, the page asks
# diagnose for the version (the badge in the corner); the settings screen,
# reached by clicking its rail item, asks load_config for the library folder.
# The answers must reach the page and show. The window's text is read through
# its accessibility tree.
PAGE_TEXT="$ROOT/scripts/page_text.py"
VERSION=$(sed -n 's/.*kAppVersion = "\(.*\)";/\1/p' "$BUILD/generated/base/app_identity.hpp")
has_page_line() {  # has_page_line TEXT: the window's text now has this line
  local text
  # Read whole before grep looks: grep -q stops early, and under pipefail the
  # writer's broken pipe would fail the check.
  text=$("$PYTHON" "$PAGE_TEXT" app-quillora 2>/dev/null) || return 1
  grep -qxF -- "$1" <<<"$text"
}
page_shows() {  # page_shows TEXT: waits up to 30 s for a line of the page's text
  local i
  for i in $(seq 1 30); do
    has_page_line "$1" && return 0
    sleep 1
  done
  return 1
}
shows_after_clicking() {  # shows_after_clicking ITEM TEXT: clicks ITEM (again every 10 s) until TEXT shows, within 60 s
  local i
  for i in $(seq 0 59); do
    [ $((i % 10)) -eq 0 ] && "$PYTHON" "$PAGE_TEXT" app-quillora "$1" 2>/dev/null
    has_page_line "$2" && return 0
    sleep 1
  done
  return 1
}
check "the page shows the version diagnose answered (v$VERSION)" page_shows "v$VERSION"
check "the settings screen, opened from the rail, shows the library folder load_config answered" \
  shows_after_clicking "設定" "$TEST_HOME/quillora"
if [ "$FAILED" -gt 0 ]; then
  echo "--- the window's text"
  "$PYTHON" "$PAGE_TEXT" app-quillora 2>&1 | tail -40
fi

# Let the page's first calls and their clean-up run before closing: a fault
# there ends the process, and the close below then fails.
sleep 3
check "the application is still running after its first page calls" kill -0 "$APP_PID"
close_and_wait
status=$?
check "closing the window ends the process with status 0 (got $status)" is_status "$status" 0
cleanup_app
check "the speech voices the first start listed are kept for the next" \
  test -s "$TEST_HOME/.cache/com.quillora.app/speech-voices.json"

# ---- Second start: the directory exists now.
LOG2="$WORK/second.log"
start_app "$LOG2"
window=$(wait_for_window)
check "second start: the window is mapped" test -n "$window"
check "second start: database_url line" has_line "$LOG2" "database_url: sqlite://$CONFIG_DIR/database.db"
check "second start: no created missing directory line" lacks_prefix "$LOG2" "created missing directory: "
check "second start (voices kept): the page shows the version diagnose answered" page_shows "v$VERSION"
quit_and_wait
status=$?
check "second start: Quit in the application menu ends the process with status 0 (got $status)" is_status "$status" 0

# ---- Typing a practice run in the window: keys reach the page once each.
# From the library list through the start panel, the dictation of one
# sentence (a held key repeating into one wrong character, Backspace, a dead
# key that must type nothing, Ctrl+d, Ctrl+s, letters with Alt and Ctrl held)
# and Enter to the end screen, with xdotool's keys and clicks; the study
# record is read back afterwards.
PRACTICE_HOME="$WORK/practice-home"
mkdir -p "$PRACTICE_HOME/quillora"
cat >"$PRACTICE_HOME/quillora/window.quillora.yaml" <<'YAML'
title: Window practice
description: One sentence typed in the real window
sentence_infos:
  - id: w1
    text: Hmm, it is fine.
    translation: うーん、大丈夫です。
YAML

# What tells the screens apart: the large icon on the home page, the blue
# choice buttons of the start panel, the gray progress bar of the library
# list's card (and no blue); PRIMARY is the theme's blue.
shows_home() { has_pixels "$1" $PRIMARY $PAGE_AREA 100000; }
shows_library_list() { has_no_pixels "$1" $PRIMARY $PAGE_AREA 1000 && has_pixels "$1" "#808080" $PAGE_AREA 2000; }
shows_start_panel() { has_pixels "$1" $PRIMARY $PAGE_AREA 20000 && has_no_pixels "$1" $PRIMARY $PAGE_AREA 100000; }
# The answer as the learner sees it mid-sentence: typed characters in green,
# the wrong one in orange, the rest as gray underscores.
shows_typing() {
  has_pixels "$1" "#008000" $ANSWER_LINE 20 && has_pixels "$1" "#ffa500" $ANSWER_LINE 20 &&
    has_pixels "$1" "#808080" $ANSWER_LINE 20
}
shows_untyped_answer() { has_pixels "$1" "#808080" $ANSWER_LINE 20 && has_no_pixels "$1" "#008000" $ANSWER_LINE 1; }
# The end screen's achievement ring, all orange at 0 %: the sentence took a hint.
shows_end_screen() { has_pixels "$1" "#ffa500" $PAGE_AREA 5000; }

TEST_HOME="$PRACTICE_HOME"
LOG3="$WORK/practice.log"
start_app "$LOG3"
window=$(wait_for_window)
check "practice: the window is mapped" test -n "$window"
check "practice: the home page is drawn" shot_until "$WORK/home.png" shows_home
key Tab Tab Return
check "practice: the rail's library link opens the library list (screenshot $SHOTS/library-list.png)" \
  shot_until "$SHOTS/library-list.png" shows_library_list
xdotool mousemove 220 220 click 1
check "practice: clicking the library's card opens its start panel" \
  shot_until "$WORK/start.png" shows_start_panel
key 1
check "practice: key 1 starts the run: the answer shows as underscores" shot_until "$WORK/started.png" shows_untyped_answer
key shift+h
# Held for a second, m repeats: the answer's two m's, then a third m in the
# comma's place, wrong, after which the repeats are ignored.
xdotool keydown m
sleep 1.2
xdotool keyup m
check "practice: mid-sentence, green, orange and underscores (screenshot $SHOTS/dictation.png)" \
  shot_until "$SHOTS/dictation.png" shows_typing
# Backspace removes the wrong m; a dead key types nothing; Ctrl+d gives the
# hint i; Ctrl+s replays; a letter with Alt or with Ctrl (other than the
# shortcuts s, d and p) held is typed as the letter, no menu mnemonic or
# editing command taking it.
key BackSpace comma dead_acute space ctrl+d ctrl+s alt+t
xdotool type --delay 150 " is fi"
key ctrl+n
xdotool type --delay 150 "e."
key Return
check "practice: Enter after the last sentence opens the end screen (screenshot $SHOTS/end.png)" \
  shot_until "$SHOTS/end.png" shows_end_screen
close_and_wait
status=$?
check "practice: closing the window ends the process with status 0 (got $status)" is_status "$status" 0
record=$(sqlite3 "$PRACTICE_HOME/.config/com.quillora.app/database.db" \
  "SELECT file_path, sentence_id, audio_count, hint_count, duration_ms > 0 FROM study_logs" 2>&1)
check "practice: one study record with one replay and one hint (got: $record)" \
  test "$record" = "window.quillora.yaml|w1|1|1|1"
backup=$(sqlite3 "$PRACTICE_HOME/.local/share/com.quillora.app/backups/study-log-$(date +%F).db" \
  "SELECT file_path, sentence_id FROM study_logs" 2>&1)
check "practice: closing the window copied the new record into the day's backup (got: $backup)" \
  test "$backup" = "window.quillora.yaml|w1"

if [ "$FAILED" -gt 0 ]; then
  echo "--- standard error of the first start"; cat "$LOG1"
  echo "--- standard error of the second start"; cat "$LOG2" 2>/dev/null
  echo "--- standard error of the practice run"; cat "$LOG3" 2>/dev/null
fi
echo "SUITE-RESULT $PASSED $FAILED"
[ "$FAILED" -eq 0 ]
