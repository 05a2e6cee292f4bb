#!/usr/bin/env bash
# Bounded fuzz runs: builds the libFuzzer targets with clang and
# AddressSanitizer in their own build directory and runs each for
# FUZZ_SECONDS (default 60) from the committed seeds. One result per target;
# the last line is "SUITE-RESULT <passed> <failed>".
set -uo pipefail
ROOT=${ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$ROOT"
FUZZ_BUILD=${FUZZ_BUILD:-build-fuzz}
SECONDS_PER_TARGET=${FUZZ_SECONDS:-60}
TARGETS=(library_document_fuzz zip_reader_fuzz dispatcher_fuzz subtitles_fuzz)
LOGS=$(mktemp -d)
trap 'rm -rf "$LOGS"' EXIT

if ! CC=clang CXX=clang++ cmake -S . -B "$FUZZ_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DQUILLORA_FUZZ=ON -DQUILLORA_TESTS=OFF >"$LOGS/configure.log" 2>&1 \
    || ! cmake --build "$FUZZ_BUILD" --target "${TARGETS[@]}" >"$LOGS/build.log" 2>&1; then
  tail -40 "$LOGS/configure.log" "$LOGS/build.log" 2>/dev/null
  echo "fuzz: build failed"
  echo "SUITE-RESULT 0 ${#TARGETS[@]}"
  exit 1
fi

# Absolute paths: libFuzzer reads each seed file when it runs it, and the
# dispatcher target moves into a temporary working directory on its first run.
seeds_for() {
  case "$1" in
    library_document_fuzz) echo "$ROOT/fuzz/corpus/library_document" ;;
    zip_reader_fuzz) printf '%s\n' "$ROOT/fuzz/corpus/zip_reader" "$ROOT/tests/fixtures/libraries/zip" ;;
    dispatcher_fuzz) echo "$ROOT/fuzz/corpus/dispatcher" ;;
    subtitles_fuzz) echo "$ROOT/fuzz/corpus/subtitles" ;;
  esac
}

passed=0
failed=0
for target in "${TARGETS[@]}"; do
  corpus="$LOGS/$target-corpus"
  mkdir -p "$corpus" "$LOGS/$target-artifacts"
  mapfile -t seeds < <(seeds_for "$target")
  if timeout $((SECONDS_PER_TARGET + 120)) "$FUZZ_BUILD/$target" -max_total_time="$SECONDS_PER_TARGET" \
      -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
      -artifact_prefix="$LOGS/$target-artifacts/" "$corpus" "${seeds[@]}" >"$LOGS/$target.log" 2>&1; then
    runs=$(grep -aEo "stat::number_of_executed_units: *[0-9]+" "$LOGS/$target.log" | grep -Eo "[0-9]+$")
    echo "fuzz: $target passed (${runs:-?} runs in ${SECONDS_PER_TARGET}s)"
    passed=$((passed + 1))
  else
    echo "fuzz: $target FAILED"
    grep -E "ERROR|SUMMARY|Test unit written|==[0-9]+==" "$LOGS/$target.log" | head -20
    for artifact in "$LOGS/$target-artifacts"/*; do
      [ -f "$artifact" ] && echo "input ($(basename "$artifact")): $(head -c 512 "$artifact" | base64 -w0)"
    done
    failed=$((failed + 1))
  fi
done
echo "SUITE-RESULT $passed $failed"
[ "$failed" -eq 0 ]
