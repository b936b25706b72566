#!/usr/bin/env bash
# Builds the navigator and starts it on the default device image (build/device): the program in
# the device's program folder with the default skin and the map of the default data, prepared by
# scripts/prepare-device-image.sh.
#   ./run.sh                     in a window (F1 to F5 are the hard keys)
#   ./run.sh --scale 2           twice the size
#   ./run.sh --headless --script FILE
# Further options as every program takes them: --screen WxH, --root DIR (another device image).
set -euo pipefail
cd "$(dirname "$0")"

scripts/ensure-packages.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target VelomarApp mapc skingen wceload wavgen voicegen

device="$PWD/build/device"
args=("$@")
for ((i = 0; i < ${#args[@]}; ++i)); do
  case "${args[$i]}" in
    --root) device="${args[$((i + 1))]:-$device}" ;;
    --root=*) device="${args[$i]#--root=}" ;;
  esac
done
program="$device/Storage/Velomar"
scripts/prepare-device-image.sh build "$device"
exec "$program/VelomarApp.exe" --root "$device" "$@"
