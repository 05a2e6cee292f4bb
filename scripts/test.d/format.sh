#!/usr/bin/env bash
# Native formatting check: every C++ source and header under src/, tests/,
# fuzz/ and benchmarks/ must be as clang-format (with the repository's
# .clang-format) writes it. Lists the files that differ; counts one result.
# Prints "SUITE-RESULT <passed> <failed>" last.
set -uo pipefail
ROOT=${ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$ROOT" || { echo "SUITE-RESULT 0 1"; exit 1; }

if ! command -v clang-format >/dev/null; then
  echo "format: clang-format is not installed (scripts/setup.sh installs it)"
  echo "SUITE-RESULT 0 1"
  exit 1
fi

mapfile -d '' files < <(git ls-files -z --cached --others --exclude-standard -- 'src/*.cpp' 'src/*.hpp' 'tests/*.cpp' 'tests/*.hpp' \
  'fuzz/*.cpp' 'benchmarks/*.cpp' 'benchmarks/*.hpp')
unformatted=()
for file in "${files[@]}"; do
  [ -f "$file" ] || continue  # deleted but not yet committed
  clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done

if [ ${#unformatted[@]} -eq 0 ]; then
  echo "format: ${#files[@]} files formatted"
  echo "SUITE-RESULT 1 0"
else
  echo "format: not formatted as clang-format writes them (run clang-format -i on them):"
  printf '  %s\n' "${unformatted[@]}"
  echo "SUITE-RESULT 0 1"
  exit 1
fi
