#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with.
# Idempotent: does nothing (and prints nothing) when all are present.
set -euo pipefail

PACKAGES=(
  build-essential
  cmake
  # the content generators (tools/content)
  python3
  g++
  clang
  libclang-rt-14-dev
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  zlib1g-dev
  # MD5 and SHA-1 digests
  nettle-dev
  libjson-c-dev
  # window, render device, headless OpenGL (SDL offscreen over EGL, Mesa llvmpipe)
  libsdl2-dev
  libepoxy-dev
  libegl-dev
  libgl1-mesa-dri
  libegl-mesa0
  # an X server of the tests' own (full screen where no window manager grants it) and its client library
  xvfb
  libx11-dev
  # audio: OpenAL Soft, ALUT, Tremor, Ogg; libvorbisenc makes the test fixtures
  libopenal-dev
  libalut-dev
  libvorbisidec-dev
  libogg-dev
  libvorbis-dev
  # music files: MP3 decoding; lame makes the MP3 test files
  libmpg123-dev
  lame
  # images, fonts, archives, HTTP, physics
  libpng-dev
  libjpeg62-turbo-dev
  libgif-dev
  libfreetype-dev
  # the media tool: SVG art rendered with librsvg, fonts from Debian's DejaVu family
  librsvg2-dev
  fonts-dejavu-core
  libzip-dev
  libcurl4-openssl-dev
  libbox2d-dev
  # the interpreter benchmark's reference and its arithmetic
  lua5.4
  bc
  # instruction counts of the interpreter benchmark (bench/interpreters/count.sh)
  valgrind
  # the peer program of the bunnymark benchmark
  love
  # the install test checks the desktop entry
  desktop-file-utils
  # a person's keys on that display, for the start-up game-file chooser's test
  xdotool
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# Several builds may install at once: wait for the package lock instead of failing.
APT=(apt-get -o DPkg::Lock::Timeout=600)
$SUDO "${APT[@]}" update -qq
$SUDO "${APT[@]}" install -y -qq --no-install-recommends "${missing[@]}"
