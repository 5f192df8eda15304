#!/usr/bin/env bash
# Installs the Debian packages the build, the demo and the tests need. Idempotent; root only.
set -euo pipefail

packages=(
  # Compilers and build tools; patch applies Debian's own patches to the fetched Lua and luabind.
  build-essential cmake ninja-build pkg-config patch
  # The test command's formatting check over the sources git tracks.
  clang-format git
  # The fuzz build: clang with libFuzzer.
  clang libclang-rt-14-dev
  # The tests' and the benchmarks' frameworks; Dear ImGui, which the gallery's benchmark
  # draws the gallery's content with for comparison.
  libgtest-dev libbenchmark-dev libimgui-dev
  # The platform layer: X11 with XInput2, RandR, XFixes and XTEST, OpenGL and GLU, and Mesa's
  # drivers, which draw under Xvfb.
  libx11-dev libxi-dev libxrandr-dev libxfixes-dev libxtst-dev libgl-dev libglu1-mesa-dev
  libgl1-mesa-dri
  # Text and pictures: FreeType, libpng, libjpeg; DejaVu Sans is the demo's and the tests' font.
  libfreetype-dev libpng-dev libjpeg62-turbo-dev fonts-dejavu-core
  # Sound: OpenAL and Ogg Vorbis (the sound tests encode with libvorbisenc); luabind's Boost.
  # PulseAudio's client library, which OpenAL recommends and nearly every desktop has: its
  # backend then starts threads of its own, and the tests must pass beside them.
  libopenal-dev libvorbis-dev libboost-dev libpulse0
  # Window managers, for the tests of the window on a desktop: its frame, focus, menus,
  # full screen and its end.
  openbox icewm
  # X servers for the tests and for the demo without a display; xwd and ImageMagick take the
  # demo's screenshot, and ImageMagick makes and decodes the picture tests' files.
  xvfb xauth x11-apps imagemagick
  # addr2line, for the engine's --addr2line and the crash tests.
  binutils
  # The script front end's references: Debian's luac5.1, and Lua sources for its tests to compile.
  lua5.1 lua-penlight lua-ldoc lua-luassert lua-say lua-dkjson lua-inspect lua-argparse
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages: ${missing[*]} (run as root to install them)" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
