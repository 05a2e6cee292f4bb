#!/usr/bin/env bash
# Builds the Debian package quillora_<version>_amd64.deb: a release build in a
# fresh build folder (removed first), then CPack's DEB generator. Only the
# application executable and the desktop files go in. Needs what
# scripts/setup.sh installs.
#
#   scripts/build-deb.sh [BUILD_DIR]     (default: build-deb; JOBS=2 compile jobs)
#
# Prints the package's path as its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build-deb}

# The release dates inside the package are the last commit's time, so two
# builds of one commit give the same files.
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && git rev-parse --git-dir >/dev/null 2>&1; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
  export SOURCE_DATE_EPOCH
fi

# ccache, when present, makes a rebuild of unchanged sources quick; paths
# below the source tree are hashed relative to it, so a fresh build folder
# (or another clone) finds the earlier results.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(pwd)}
fi
rm -rf "$BUILD"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLORA_TESTS=OFF "${launcher[@]}" >/dev/null
cmake --build "$BUILD" -j "${JOBS:-2}" --target app-quillora desktop_files
(cd "$BUILD" && cpack -G DEB >/dev/null)
ls "$(cd "$BUILD" && pwd)"/quillora_*_amd64.deb
