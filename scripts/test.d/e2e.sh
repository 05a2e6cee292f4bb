#!/usr/bin/env bash
# Browser tests: Debian's Chromium (headless, through playwright-core) against
# $BUILD/quillora-devhost. Prints "SUITE-RESULT <passed> <failed>"; a missing
# devhost or browser counts as one failure.
set -uo pipefail
ROOT=${ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
BUILD=${BUILD:-build}
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac
export ROOT BUILD

if [ ! -x "$BUILD/quillora-devhost" ]; then
  echo "e2e: $BUILD/quillora-devhost is missing"
  echo "SUITE-RESULT 0 1"
  exit 1
fi
if [ ! -x "${CHROMIUM:-/usr/bin/chromium}" ]; then
  echo "e2e: ${CHROMIUM:-/usr/bin/chromium} is missing"
  echo "SUITE-RESULT 0 1"
  exit 1
fi
cd "$ROOT/e2e" || { echo "SUITE-RESULT 0 1"; exit 1; }

tap=$(mktemp)
node --test --test-concurrency=1 \
  --test-reporter=spec --test-reporter-destination=stdout \
  --test-reporter=tap --test-reporter-destination="$tap" \
  tests/*.test.mjs
count() { grep -E "^# $1 [0-9]+$" "$tap" | tail -1 | awk '{print $3}'; }
pass=$(count pass)
fail=$(count fail)
cancelled=$(count cancelled)
rm -f "$tap"
if [ -z "$pass" ]; then
  echo "e2e: the test runner gave no summary"
  echo "SUITE-RESULT 0 1"
  exit 1
fi
failed=$((${fail:-0} + ${cancelled:-0}))
echo "SUITE-RESULT $pass $failed"
[ "$failed" -eq 0 ]
