#!/usr/bin/env bash
# Typing and the desktop's keys in the real window: a sentence printed with
# curly quotes, a dash and an ellipsis is typed with plain keys (xdotool) to
# completion and stored under its own text; Ctrl+Q ends the process with
# status 0; the dictation is photographed in the light theme and, with GTK's
# prefer-dark setting on, in the dark one; then the same sentence is typed
# with an input method running (ibus with Mozc switched to hiragana, then
# fcitx5 with Mozc), every key reaching the card once as the letter on it.
# Prints "SUITE-RESULT <passed> <failed>" last.
set -uo pipefail
ROOT=${ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
BUILD=${BUILD:-build-test}
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac
APP="$BUILD/app-quillora"
SHOTS="$ROOT/build-artifacts"

if [ -z "${QUILLORA_WINDOW_TEST_DISPLAY:-}" ] && [ ! -x "$APP" ]; then
  echo "input: $APP is not built"
  echo "SUITE-RESULT 0 1"
  exit 1
fi
source "$ROOT/scripts/test.d/lib/window_session.sh"
run_in_virtual_display "$0"

use_work_dir
mkdir -p "$SHOTS"

SENTENCE='It’s a “test” — isn’t it…'
TYPED="It's a \"test\" - isn't it..."

# A home with one library of that sentence.
make_home() {  # make_home DIR
  mkdir -p "$1/quillora"
  cat >"$1/quillora/typography.quillora.yaml" <<YAML
title: Typography
description: A sentence as printed
sentence_infos:
  - id: t1
    text: "${SENTENCE//\"/\\\"}"
    translation: テストですよね…
YAML
}

# Each takes the colour to look for, then the screenshot (see shot_until).
shows_home() { has_pixels "$2" "$1" $PAGE_AREA 100000; }
shows_library_list() { has_pixels "$2" "$1" $PAGE_AREA 2000; }
shows_untyped_answer() { has_pixels "$2" "$1" $ANSWER_LINE 20; }
shows_typed_answer() { has_pixels "$2" "$1" $ANSWER_LINE 200; }

stored() {  # stored HOME: the study records, one line each
  sqlite3 "$1/.config/com.quillora.app/database.db" \
    "SELECT sentence_id, hint_count, mistake_count FROM study_logs" 2>&1
}
# Waits up to 10 s for the study record the completed sentence sends.
stored_is() {  # stored_is HOME EXPECTED
  local i
  for i in $(seq 1 20); do
    [ "$(stored "$1")" = "$2" ] && return 0
    sleep 0.5
  done
  return 1
}

# Opens the library's practice from the home page and types the sentence
# with plain keys, photographing the answer line half-way (SHOT_NAME) in the
# theme's colours: the gray of the pending underscores and the green of the
# typed characters. The home page's icon is blue in either theme.
type_sentence() {  # type_sentence NAME SHOT GRAY GREEN
  local name=$1 shot=$2 gray=$3 green=$4
  check "$name: the home page is drawn" shot_until "$WORK/$name-home.png" shows_home $PRIMARY
  key Tab Tab Return
  check "$name: the library list is drawn" shot_until "$WORK/$name-list.png" shows_library_list "$gray"
  xdotool mousemove 220 220 click 1
  sleep 2
  key 1
  check "$name: the answer shows as underscores" shot_until "$WORK/$name-started.png" shows_untyped_answer "$gray"
  xdotool type --delay 120 "${TYPED:0:13}"
  check "$name: half-way, the typed keys in green (screenshot $shot)" \
    shot_until "$shot" shows_typed_answer "$green"
  xdotool type --delay 120 "${TYPED:13}"
}

# Ends the application with Ctrl+Q, as the application menu's Quit shows.
quit_with_ctrl_q() {
  key ctrl+q
  wait_for_exit
}

# ---- The light theme, plain keys.
TEST_HOME="$WORK/light-home"
make_home "$TEST_HOME"
start_app "$WORK/light.log"
window=$(wait_for_window)
check "light: the window is mapped" test -n "$window"
type_sentence light "$SHOTS/typing-light.png" "#808080" "#008000"
check "light: the sentence is stored under its own id, with no hint and no mistake ($(stored "$TEST_HOME"))" \
  stored_is "$TEST_HOME" "t1|0|0"
quit_with_ctrl_q
status=$?
check "light: Ctrl+Q ends the process with status 0 (got $status)" is_status "$status" 0

# ---- The dark theme: GTK's prefer-dark setting, which the page follows
# with the theme left at "システムに合わせる".
TEST_HOME="$WORK/dark-home"
make_home "$TEST_HOME"
mkdir -p "$TEST_HOME/.config/gtk-3.0"
printf '[Settings]\ngtk-application-prefer-dark-theme=1\n' >"$TEST_HOME/.config/gtk-3.0/settings.ini"
start_app "$WORK/dark.log"
window=$(wait_for_window)
check "dark: the window is mapped" test -n "$window"
shows_dark_page() { has_pixels "$1" "#121212" $PAGE_AREA 300000; }
check "dark: the page is drawn dark" shot_until "$WORK/dark-home.png" shows_dark_page
type_sentence dark "$SHOTS/typing-dark.png" "#ababab" "#66bb6a"
check "dark: the sentence is stored ($(stored "$TEST_HOME"))" stored_is "$TEST_HOME" "t1|0|0"
quit_with_ctrl_q
status=$?
check "dark: Ctrl+Q ends the process with status 0 (got $status)" is_status "$status" 0

# ---- ibus with Mozc, switched on in hiragana mode at start.
if command -v ibus-daemon >/dev/null && [ -x /usr/lib/ibus-mozc/ibus-engine-mozc ]; then
  TEST_HOME="$WORK/ibus-home"
  make_home "$TEST_HOME"
  mkdir -p "$TEST_HOME/.config/mozc"
  cat >"$TEST_HOME/.config/mozc/ibus_config.textproto" <<'PROTO'
engines {
  name : "mozc-jp"
  longname : "Mozc"
  layout : "default"
  layout_variant : ""
  layout_option : ""
  rank : 80
}
active_on_launch: True
PROTO
  HOME="$TEST_HOME" ibus-daemon --daemonize --xim --replace --panel=disable
  sleep 3
  HOME="$TEST_HOME" ibus engine mozc-jp
  engine=$(HOME="$TEST_HOME" ibus engine 2>&1)
  check "ibus: Mozc is the engine (got $engine)" test "$engine" = "mozc-jp"
  export GTK_IM_MODULE=ibus XMODIFIERS=@im=ibus
  start_app "$WORK/ibus.log"
  window=$(wait_for_window)
  check "ibus: the window is mapped" test -n "$window"
  type_sentence ibus "$SHOTS/typing-ibus.png" "#808080" "#008000"
  check "ibus: the sentence is stored as typed, no kana, no mistake ($(stored "$TEST_HOME"))" \
    stored_is "$TEST_HOME" "t1|0|0"
  quit_with_ctrl_q
  status=$?
  check "ibus: Ctrl+Q ends the process with status 0 (got $status)" is_status "$status" 0
  unset GTK_IM_MODULE XMODIFIERS
  HOME="$TEST_HOME" ibus exit >/dev/null 2>&1
else
  check "ibus and ibus-mozc are installed (scripts/setup.sh)" false
fi

# ---- fcitx5 with Mozc as its first input method.
if command -v fcitx5 >/dev/null && [ -e /usr/lib/x86_64-linux-gnu/fcitx5/fcitx5-mozc.so ]; then
  TEST_HOME="$WORK/fcitx-home"
  make_home "$TEST_HOME"
  mkdir -p "$TEST_HOME/.config/fcitx5"
  cat >"$TEST_HOME/.config/fcitx5/profile" <<'PROFILE'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=mozc

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=mozc
Layout=

[GroupOrder]
0=Default
PROFILE
  HOME="$TEST_HOME" fcitx5 -d --replace >"$WORK/fcitx5.log" 2>&1
  sleep 3
  export GTK_IM_MODULE=fcitx XMODIFIERS=@im=fcitx
  start_app "$WORK/fcitx.log"
  window=$(wait_for_window)
  check "fcitx5: the window is mapped" test -n "$window"
  type_sentence fcitx5 "$SHOTS/typing-fcitx5.png" "#808080" "#008000"
  check "fcitx5: the sentence is stored as typed ($(stored "$TEST_HOME"))" stored_is "$TEST_HOME" "t1|0|0"
  quit_with_ctrl_q
  status=$?
  check "fcitx5: Ctrl+Q ends the process with status 0 (got $status)" is_status "$status" 0
  unset GTK_IM_MODULE XMODIFIERS
  HOME="$TEST_HOME" fcitx5-remote -e >/dev/null 2>&1
fi

if [ "$FAILED" -gt 0 ]; then
  for log in "$WORK"/*.log; do
    echo "--- $(basename "$log")"
    tail -20 "$log"
  done
fi
echo "SUITE-RESULT $PASSED $FAILED"
[ "$FAILED" -eq 0 ]
