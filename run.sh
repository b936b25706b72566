#!/usr/bin/env bash
# Builds the navigator and starts it on the default device image (build/device): the program in
# the device's program folder, the map of the default data in its MapRegions folder.
#   ./run.sh                     in a window (F1 to F5 are the hard keys)
#   ./run.sh --scale 2           twice the size
#   ./run.sh --headless --script FILE
# Further options as every program takes them: --screen WxH, --root DIR (another device image).
set -euo pipefail
cd "$(dirname "$0")"

scripts/ensure-packages.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target VelomarApp mapc skingen wavgen

device="$PWD/build/device"
args=("$@")
for ((i = 0; i < ${#args[@]}; ++i)); do
  case "${args[$i]}" in
    --root) device="${args[$((i + 1))]:-$device}" ;;
    --root=*) device="${args[$i]#--root=}" ;;
  esac
done
program="$device/Storage/Velomar"
mkdir -p "$program/MapRegions"
# The image holds a storage card ("SD"): without one the navigation host waits for a card at start.
mkdir -p "$device/SD"
grep -qx SD "$device/.storagecards" 2>/dev/null || echo SD >> "$device/.storagecards"
# The program starts itself again from its program folder (after settings that need a restart).
ln -sfn "$PWD/build/programs/navigator/VelomarApp" "$program/VelomarApp.exe"
# The default skin (files of data/skin, drawn bitmaps, bitmap fonts) in the program folder.
build/tools/skingen/skingen --source data/skin --out "$program"
# The start chime, played from the language's folder once the program has started.
mkdir -p "$program/res/gb/Audio"
build/tools/wavgen/wavgen --chime "$program/res/gb/Audio/StartUp.wav"
map="$program/MapRegions/neubrandenburg.psf"
if [ ! -s "$map" ] || [ data/neubrandenburg-2016.osm.bz2 -nt "$map" ]; then
  build/tools/mapc/mapc data/neubrandenburg-2016.osm.bz2 -o "$map"
fi
exec "$program/VelomarApp.exe" --root "$device" "$@"
