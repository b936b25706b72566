#!/usr/bin/env bash
# Builds Velomar and runs its tests.
#   ./test.sh              fast tests (the default label)
#   ./test.sh --all        fast and slow tests
#   ./test.sh --sanitize   fast tests built with AddressSanitizer and UndefinedBehaviorSanitizer
#   ./test.sh --tsan       fast tests built with ThreadSanitizer (e.g. ./test.sh --tsan -- -R GuidanceInfo)
# Extra arguments after "--" go to ctest (for example: ./test.sh -- -R String).
set -euo pipefail
cd "$(dirname "$0")"

build_dir="build"
cmake_args=()
ctest_label=(-LE slow)
while [ $# -gt 0 ]; do
  case "$1" in
    --all) ctest_label=() ;;
    --sanitize) build_dir="build-sanitize"; cmake_args+=(-DVELOMAR_SANITIZE=ON) ;;
    --tsan) build_dir="build-tsan"; cmake_args+=(-DVELOMAR_TSAN=ON) ;;
    --) shift; break ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
  shift
done

# VELOMAR_LEAN_DEBUG=1 (CI): line tables only as debug information, test programs at -O1.
cmake_args+=(-DVELOMAR_LEAN_DEBUG="$([ "${VELOMAR_LEAN_DEBUG:-0}" = 1 ] && echo ON || echo OFF)")

scripts/ensure-packages.sh
# Dependencies point downwards: a library that includes a folder listed after its own fails here.
scripts/check-layers.sh
# Let ccache share results between checkouts in different folders (a fresh CI clone reuses them).
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
jobs="$(nproc)"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${cmake_args[@]}"
cmake --build "$build_dir" -j "$jobs"
ctest --test-dir "$build_dir" "${ctest_label[@]}" -j "$jobs" --output-on-failure "$@"
