#!/usr/bin/env bash
# Sets up the machine, builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test: native (CTest), interface (Vitest), end to end (Chromium
# against the devhost) and the bounded fuzz runs. Ends with "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
scripts/setup.sh || { echo "setup failed"; echo "0 passed, 1 failed"; exit 1; }

PASSED=0
FAILED=0
LOGS=$(mktemp -d)
record() { PASSED=$((PASSED + $1)); FAILED=$((FAILED + $2)); }
step_failed() { echo "test.sh: $1 failed"; record 0 1; }

BUILD=${QUILLORA_TEST_BUILD:-build-test}
echo "== native build ($BUILD, sanitizers on)"
if cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLORA_SANITIZE=ON -DQUILLORA_WERROR=ON >"$LOGS/configure.log" 2>&1 \
  && cmake --build "$BUILD" >"$LOGS/build.log" 2>&1; then
  echo "== native tests"
  export ASAN_OPTIONS=detect_leaks=0
  (cd "$BUILD" && ctest --output-on-failure -j2 --timeout 300) 2>&1 | tee "$LOGS/ctest.log" | grep -vE "^ *(Start +[0-9]+:|[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed)" || true
  total=$(grep -Eo "tests failed out of [0-9]+" "$LOGS/ctest.log" | grep -Eo "[0-9]+$" || echo 0)
  failed=$(grep -Eo "[0-9]+ tests failed" "$LOGS/ctest.log" | grep -Eo "^[0-9]+" || echo 0)
  if [ "${total:-0}" -eq 0 ]; then step_failed "ctest (no result)"; else record $((total - failed)) "$failed"; fi
else
  tail -50 "$LOGS/configure.log" "$LOGS/build.log"
  step_failed "native build"
fi

for extra in scripts/test.d/*.sh; do
  [ -f "$extra" ] || continue
  # Each extra suite prints "SUITE-RESULT <passed> <failed>" as its last such line.
  echo "== $(basename "$extra" .sh)"
  out="$LOGS/$(basename "$extra").log"
  BUILD="$BUILD" ROOT="$ROOT" bash "$extra" 2>&1 | tee "$out"
  line=$(grep -E "^SUITE-RESULT [0-9]+ [0-9]+$" "$out" | tail -1)
  if [ -n "$line" ]; then
    read -r _ p f <<<"$line"
    record "$p" "$f"
  else
    step_failed "$(basename "$extra")"
  fi
done

echo "$PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ]
