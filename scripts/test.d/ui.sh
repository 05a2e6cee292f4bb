#!/usr/bin/env bash
# Interface checks: type check (the benchmarks' page with the interface),
# format check and the Vitest suite.
# Prints "SUITE-RESULT <passed> <failed>"; a failed type or format check
# counts as one failure each.
set -uo pipefail
ROOT=${ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$ROOT/ui" || { echo "SUITE-RESULT 0 1"; exit 1; }

passed=0
failed=0

echo "-- tsc --noEmit"
if npx --no-install tsc --noEmit; then passed=$((passed + 1)); else failed=$((failed + 1)); fi

# The interface, the browser tests, the benchmarks' scripts and the lint
# configuration.
formatted=(. ../e2e/tests ../e2e/support ../benchmarks/*.mjs ../benchmarks/*.ts ../lint/eslint.config.js)
echo "-- prettier --check"
if npx --no-install prettier --check "${formatted[@]}" >/dev/null; then
  passed=$((passed + 1))
else
  npx --no-install prettier --list-different "${formatted[@]}" || true
  failed=$((failed + 1))
fi

echo "-- vitest run"
report=$(mktemp)
npx --no-install vitest run --reporter=default --reporter=json --outputFile="$report"
counts=$(node -e '
  const r = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
  // A file that fails to load has no test results; count it as one failure.
  const broken = r.testResults.filter((f) => f.status === "failed" && f.assertionResults.length === 0).length;
  console.log(r.numPassedTests, r.numFailedTests + broken);
' "$report" 2>/dev/null) || counts="0 1"
rm -f "$report"
read -r vp vf <<<"$counts"
passed=$((passed + vp))
failed=$((failed + vf))

echo "SUITE-RESULT $passed $failed"
[ "$failed" -eq 0 ]
