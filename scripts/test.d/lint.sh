#!/usr/bin/env bash
# ESLint over the interface, the browser tests and the benchmarks' scripts
# (lint/eslint.config.js): the rules of hooks and the TypeScript rules that
# catch faults. Counts one result. Prints "SUITE-RESULT <passed> <failed>" last.
set -uo pipefail
ROOT=${ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$ROOT" || { echo "SUITE-RESULT 0 1"; exit 1; }

eslint=lint/node_modules/.bin/eslint
if [ ! -x "$eslint" ]; then
  echo "lint: ESLint is not installed (scripts/setup.sh runs npm ci in lint/)"
  echo "SUITE-RESULT 0 1"
  exit 1
fi

echo "-- eslint"
if "$eslint" --config lint/eslint.config.js --max-warnings 0 ui e2e benchmarks; then
  echo "SUITE-RESULT 1 0"
else
  echo "SUITE-RESULT 0 1"
  exit 1
fi
