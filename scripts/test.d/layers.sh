#!/usr/bin/env bash
# Layer check: no native source includes a header of a layer above its own
# (the per-layer libraries catch calls that point up, this catches header-only
# includes). Counts one result. Prints "SUITE-RESULT <passed> <failed>" last.
set -uo pipefail
ROOT=${ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$ROOT" || { echo "SUITE-RESULT 0 1"; exit 1; }

if python3 scripts/check_layers.py src; then
  echo "SUITE-RESULT 1 0"
else
  echo "SUITE-RESULT 0 1"
  exit 1
fi
