#!/usr/bin/env bash
# Runs the fast tests again and again on a busy machine, to find the tests that pass only when the
# machine is idle (a test that waits a fixed time instead of for its event, a race).
#   scripts/loaded-tests.sh [-n RUNS] [-l BUSY] [-j JOBS] [-b BUILD] [-- CTEST ARGS...]
# RUNS runs (default 20) of `ctest -LE slow` in the build folder BUILD (default build, made by
# ./test.sh), with JOBS tests at a time (default VELOMAR_JOBS, else one a core), while BUSY
# processes (default three a core) spin beside them. Arguments after "--" go to every ctest run,
# e.g. `-- -R 'Mutex|NavEngineRouteRequest'` for the suspects only on a shared machine. Prints
# each run's failures and, at the end, every test that failed with the number of runs it failed
# in; exits 1 when any test failed. The busy processes end with the script.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=20
busy=$(( 3 * $(nproc) ))
jobs="${VELOMAR_JOBS:-$(nproc)}"
build=build
while [ $# -gt 0 ]; do
  case "$1" in
    -n) runs="$2"; shift ;;
    -l) busy="$2"; shift ;;
    -j) jobs="$2"; shift ;;
    -b) build="$2"; shift ;;
    --) shift; break ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
  shift
done
if [ ! -f "$build/CTestTestfile.cmake" ]; then
  echo "loaded-tests: no tests in $build; build them first (./test.sh)" >&2
  exit 2
fi

spinners=()
stop_spinners() {
  for pid in "${spinners[@]}"; do kill "$pid" 2> /dev/null || true; done
  for pid in "${spinners[@]}"; do wait "$pid" 2> /dev/null || true; done
}
trap stop_spinners EXIT
# Interrupted, the script ends once the ctest run in progress has, and the busy processes with it.
trap 'exit 130' INT TERM
for _ in $(seq "$busy"); do
  ( while :; do :; done ) &
  spinners+=("$!")
done

log=$(mktemp -d)
echo "loaded-tests: $runs runs, $jobs tests at a time, $busy busy processes; logs in $log"
for run in $(seq "$runs"); do
  start=$(date +%s)
  if ctest --test-dir "$build" -LE slow -j "$jobs" --output-on-failure "$@" > "$log/run$run.txt" 2>&1; then
    echo "run $run: passed ($(( $(date +%s) - start )) s, load $(cut -d' ' -f1 /proc/loadavg))"
  else
    echo "run $run: failed ($(( $(date +%s) - start )) s, load $(cut -d' ' -f1 /proc/loadavg)):"
    sed -nE 's/^[[:space:]]*[0-9]+ - ([^ ]+) \(([^)]*)\).*$/  \1 (\2)/p' "$log/run$run.txt" | tee -a "$log/failures.txt"
  fi
done

if [ -s "$log/failures.txt" ]; then
  echo "tests that failed (runs failed in):"
  sed 's/ (.*)$//' "$log/failures.txt" | sort | uniq -c | sort -rn
  exit 1
fi
echo "every run passed"
