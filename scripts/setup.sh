#!/usr/bin/env bash
# Installs everything the build, the application and the tests need on a
# Debian 12 machine (run as root, or with sudo available), then the
# interface's npm packages. Safe to run again: it skips what is present.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config python3 clang libclang-rt-14-dev clang-format
  # native libraries
  libgtk-3-dev libwebkit2gtk-4.1-dev libbrotli-dev brotli nlohmann-json3-dev libyaml-dev
  libsqlite3-dev sqlite3 libssl-dev zlib1g-dev libbz2-dev liblzma-dev libzstd-dev
  libsndfile1-dev libsdl2-dev libspeechd-dev libtbb-dev libsoundtouch-dev libzip-dev
  libicu-dev libavformat-dev libavcodec-dev libswresample-dev libavutil-dev libmp3lame-dev
  # desktop services the application uses; flite's voice is the clearest English voice the
  # speech service has without a server of its own (see src/domain/speech/default_voice.cpp)
  speech-dispatcher speech-dispatcher-espeak-ng espeak-ng speech-dispatcher-flite xdg-utils fonts-noto-cjk
  dbus-x11 at-spi2-core
  # tests: googletest, a virtual display, screenshots, a browser, fixture tools
  libgtest-dev libgmock-dev googletest xvfb xauth imagemagick python3-xlib python3-gi gir1.2-atspi-2.0 chromium
  p7zip-full sox lame flac vorbis-tools xz-utils zstd
  # desktop files and the Debian package: icons drawn from the SVG, their checks, the package's tools
  librsvg2-bin desktop-file-utils appstream dpkg-dev fakeroot file lintian libgtk-3-bin
  # driving the real window with the keyboard in the window suite
  xdotool
  # the Japanese input methods the window suite types through (typing must not depend on them)
  ibus ibus-gtk3 ibus-mozc fcitx5 fcitx5-frontend-gtk3 fcitx5-mozc
  # the voice benchmark: flite's own program renders its voice to a file, pocketsphinx recognises it
  flite pocketsphinx pocketsphinx-en-us
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  missing+=(nodejs npm)
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# npm packages, installed exactly as locked; redone only when the lock changed.
for dir in ui e2e lint; do
  [ -f "$dir/package-lock.json" ] || continue
  stamp="$dir/node_modules/.quillora-lock"
  if [ ! -f "$stamp" ] || ! cmp -s "$dir/package-lock.json" "$stamp"; then
    echo "setup: npm ci in $dir"
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
    cp "$dir/package-lock.json" "$stamp"
  fi
done
