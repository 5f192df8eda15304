#!/usr/bin/env bash
# Installs the Debian packages the build, the demo and the tests need. Idempotent; root only.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git patch xz-utils ca-certificates
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libx11-dev libxi-dev libxrandr-dev libxfixes-dev libxtst-dev libgl-dev libglu1-mesa-dev
  libfreetype-dev libpng-dev libjpeg62-turbo-dev
  libopenal-dev libvorbis-dev libboost-dev
  fonts-dejavu-core
  xvfb xauth x11-apps x11-utils xdotool mesa-utils imagemagick sox
  lua5.1 binutils
  lua-penlight lua-ldoc lua-luassert lua-say lua-dkjson lua-inspect lua-argparse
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
