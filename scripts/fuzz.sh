#!/usr/bin/env bash
# Fuzzes every reader of outside data: builds the libFuzzer programs of fuzz/ with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer (build-fuzz/), then runs each harness for the
# given number of seconds (default 60), starting from its committed seed corpus.
#   scripts/fuzz.sh [SECONDS] [HARNESS...]     e.g. scripts/fuzz.sh 300, scripts/fuzz.sh 30 png_image
# FUZZ_JOBS (default 1) harnesses run at once; FUZZ_BUILD_JOBS (default 4) compile jobs.
# The growing corpus stays in build-fuzz/corpus/<harness> (the committed one in fuzz/corpus is kept
# small); crashes, leaks, time-outs and out-of-memory inputs are kept in build-fuzz/crashes/<harness>/.
# A harness whose format has words to find (tags, keys, chunk names) gets fuzz/dictionaries/<harness>.dict.
# A fault found becomes a regression case: the input goes into the reader's tests (and into
# fuzz/corpus/<harness>, which the sanitizer build replays), and the reader is mended.
# Exit status 1 when any harness found something.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
[ $# -gt 0 ] && shift
scripts/ensure-packages.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELOMAR_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "${FUZZ_BUILD_JOBS:-4}" --target fuzz_all

# Harnesses that run the engine make a private device root per input, whose registry and settings
# file are written and synced: on a memory file system the syncs cost nothing (the map region file
# harness runs six times as many inputs a second there as in /tmp).
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  fuzz_tmp="$(mktemp -d /dev/shm/velomar-fuzz-XXXXXX)"
  export TMPDIR="$fuzz_tmp"
  trap 'rm -rf "$fuzz_tmp"' EXIT
fi

harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  for dir in fuzz/corpus/*/; do harnesses+=("$(basename "$dir")"); done
fi

# Readers whose faults show only on large inputs (work that grows faster than the input) get a
# larger maximum input than libFuzzer's 4 KB, from the first run on (libFuzzer would otherwise
# let its inputs grow slowly): a modem's endless answer, a vCard file's long lines, the XML
# readers' start tags with many attributes, the map layer files' many types, codes and
# categories, and registry text of many values.
declare -A max_len=([modem_answer]=65536 [vcard_file]=262144
  [xml_reader]=262144 [tour_plan]=262144 [traffic_messages]=262144 [online_traffic_reply]=262144
  [road_icon_file]=262144 [poi_category_file]=262144 [traffic_event_type_file]=262144
  [registry_text]=262144 [stored_destination]=262144)

run_one() {
  local name="$1" corpus="build-fuzz/corpus/$1" crashes="build-fuzz/crashes/$1"
  mkdir -p "$corpus" "$crashes"
  # The words of a format (fuzz/dictionaries/<harness>.dict), where the harness has them.
  local options=()
  [ -f "fuzz/dictionaries/$name.dict" ] && options=(-dict="fuzz/dictionaries/$name.dict")
  [ -n "${max_len[$name]:-}" ] && options+=(-max_len="${max_len[$name]}" -len_control=0)
  # -malloc_limit_mb: a single allocation of this size is a fault of its own (a count read from
  # the input sizing memory); -timeout: one input may not take longer than this many seconds.
  if "build-fuzz/fuzz/fuzz_$name" "$corpus" "fuzz/corpus/$name" "${options[@]}" -max_total_time="$seconds" -timeout=30 \
      -rss_limit_mb=2048 -malloc_limit_mb=512 -print_final_stats=1 -artifact_prefix="$crashes/" \
      >"build-fuzz/fuzz-$name.log" 2>&1; then
    echo "$name: no fault in ${seconds} s ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "build-fuzz/fuzz-$name.log" | grep -o '[0-9]*$') runs)"
  else
    echo "$name: FAULT, see build-fuzz/fuzz-$name.log and $crashes/"
    return 1
  fi
}

status=0
pids=()
for name in "${harnesses[@]}"; do
  run_one "$name" &
  pids+=($!)
  if [ ${#pids[@]} -ge "${FUZZ_JOBS:-1}" ]; then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
exit $status
