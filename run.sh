#!/usr/bin/env bash
# Builds the navigator and starts it on the default device image (build/device): the program in
# the device's program folder with the default skin and the map of the default data, prepared by
# scripts/prepare-device-image.sh.
#   ./run.sh                     in a window (F1 to F5 are the hard keys)
#   ./run.sh --scale 2           twice the size
#   ./run.sh --headless --script FILE
#   ./run.sh --set-up            on an image prepared as set up (agreement accepted, position hardware
#                                chosen): the main menu at once, for scripted runs; without it a new
#                                image shows the start-up screens a new user meets
# Further options as every program takes them: --screen WxH, --root DIR (another device image).
set -euo pipefail
cd "$(dirname "$0")"

scripts/ensure-packages.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target VelomarApp IntroViewer StartShell mapc skingen wceload wavgen voicegen setupdevice

device="$PWD/build/device"
set_up=0
args=()
for arg in "$@"; do
  if [ "$arg" = "--set-up" ]; then set_up=1; else args+=("$arg"); fi
done
for ((i = 0; i < ${#args[@]}; ++i)); do
  case "${args[$i]}" in
    --root) device="${args[$((i + 1))]:-$device}" ;;
    --root=*) device="${args[$i]#--root=}" ;;
  esac
done
program="$device/Storage/Velomar"
scripts/prepare-device-image.sh build "$device"
if [ "$set_up" = 1 ]; then build/tools/setupdevice/setupdevice "$device"; fi
exec "$program/VelomarApp.exe" --root "$device" ${args[@]+"${args[@]}"}
