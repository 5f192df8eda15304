#!/usr/bin/env bash
# Builds the engine and runs the demo game in build/game/, the game folder the build lays
# out (data/ links to the tree's own). The guide's games are laid out beside it, in
# build/examples/, for the README's next commands. Without a display it runs under Xvfb
# for a few seconds and saves a screenshot.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh
mkdir -p build
cmake -S . -B build -G Ninja > build.configure.log 2>&1 || { cat build.configure.log; exit 1; }
cmake --build build -j "$(nproc)" --target demo_game minimal_game_folder dodge_folder
exe=$PWD/build/bin/quarn
shot=$PWD/build/demo-screenshot.png
# The engine runs the game of its working directory.
cd build/game
if [ -n "${DISPLAY:-}" ]; then
  exec "$exe" "$@"
fi
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  "$1" "${@:3}" & pid=$!
  sleep 5
  xwd -root -silent | convert xwd:- "$2"
  kill $pid 2>/dev/null; wait $pid 2>/dev/null || true' _ "$exe" "$shot" "$@"
echo "no display: ran the demo under Xvfb; screenshot saved to build/demo-screenshot.png"
