#!/usr/bin/env bash
# The long drive: VelomarApp headless drives the simulated route across Neubrandenburg and the
# longest recorded drive in turn for HOURS hours of driving (default 8), as fast as the machine
# allows, with the views switching, announcements, traffic messages coming and going and a new
# route every hour, and prints the process's memory (VmRSS, VmHWM), threads and open handles after
# every hour and the growth from the end of the first hour to the end. The slow test
# LongDriveEndToEndTest does the driving; this runs it for longer.
#
#   bench/long-drive.sh [HOURS] [--sanitize]
#
# --sanitize drives the sanitizer build's program (build-sanitize, made by ./test.sh --sanitize;
# its VelomarApp is built here when missing), whose leak check at exit then covers the drive: the
# test fails on any sanitizer report in the program's error output. Its memory is mostly the
# sanitizer's quarantine of freed blocks, so the memory bound is not checked then.
# Environment: BUILD (default build) holds the slow test program, built by ./test.sh.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build=${BUILD:-$root/build}
hours=8
program=
for argument in "$@"; do
  case "$argument" in
    --sanitize) program=$root/build-sanitize/programs/navigator/VelomarApp ;;
    *[!0-9]* | '') echo "usage: bench/long-drive.sh [HOURS] [--sanitize]" >&2; exit 2 ;;
    *) hours=$argument ;;
  esac
done
tests=$build/programs/navigator/navigator_slow_tests
[ -x "$tests" ] || { echo "no $tests: build with ./test.sh first" >&2; exit 2; }
if [ -n "$program" ]; then
  [ -f "$root/build-sanitize/build.ninja" ] || { echo "no build-sanitize: run ./test.sh --sanitize first" >&2; exit 2; }
  cmake --build "$root/build-sanitize" -j "${VELOMAR_JOBS:-3}" --target VelomarApp >/dev/null
fi

start=$(date +%s)
log=$build/long-drive.log
status=0
(cd "$(dirname "$tests")" && VELOMAR_LONG_DRIVE_HOURS=$hours VELOMAR_LONG_DRIVE_PROGRAM=$program \
  "$tests" --gtest_filter='LongDriveEndToEndTest.*') >"$log" 2>&1 || status=$?
grep -E '^(after |growth )' "$log" || true
# The test drives three hours at the least (the first, and two to compare with it).
driven=$(grep -c '^after ' "$log" || true)
echo "$driven hours of driving in $(( $(date +%s) - start )) s of real time"
if [ $status -ne 0 ]; then
  echo "the long drive failed, see $log" >&2
fi
exit $status
