#!/usr/bin/env bash
# The route calculation table: RouteCalcBench (warm, warm on the host's locks, cold, routino's own
# search time) run several times on one fixed core, then per query the median of the runs' medians
# and per extract the median of the queries with the ratios to routino's search.
#
#   bench/quiet-table.sh [RUNS] [-- extra RouteCalcBench arguments]
#
# Environment: BENCH (the program; default build/bench/RouteCalcBench, built with -DVELOMAR_BENCH=ON),
# CORE (the core the benchmark and its routino processes are pinned to; default the last one),
# OUT (folder for each run's output; default a new temporary folder, kept and named at the end).
# Meant for a quiet machine: the load average before and after is printed beside the table, and a
# load above 1 per core in use is warned about. The routino child processes inherit the pinning, so
# both sides run on the same core.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=5
if [ $# -gt 0 ] && [ "$1" != "--" ]; then
  runs=$1
  shift
fi
[ $# -gt 0 ] && [ "$1" = "--" ] && shift
case "$runs" in '' | *[!0-9]* | 0) echo "usage: $0 [RUNS] [-- benchmark arguments]" >&2; exit 2 ;; esac

bench=${BENCH:-build/bench/RouteCalcBench}
core=${CORE:-$(($(nproc) - 1))}
out=${OUT:-$(mktemp -d -t route-calc-table.XXXXXX)}
mkdir -p "$out"
if [ ! -x "$bench" ]; then
  echo "no $bench: configure with -DVELOMAR_BENCH=ON and build the RouteCalcBench target" >&2
  exit 2
fi
command -v taskset >/dev/null || { echo "taskset is missing (util-linux)" >&2; exit 2; }

load() { cut -d' ' -f1-3 /proc/loadavg; }
load_before=$(load)
if awk -v l="${load_before%% *}" 'BEGIN { exit !(l > 1.0) }'; then
  echo "warning: load average ${load_before} — the machine is not quiet, the figures will be noisy" >&2
fi

for ((i = 1; i <= runs; ++i)); do
  echo "run $i of $runs on core $core ..." >&2
  taskset -c "$core" "$bench" --benchmark_format=console "$@" >"$out/run-$i.txt" 2>"$out/run-$i.err" || {
    echo "run $i failed (see $out/run-$i.err)" >&2
    exit 1
  }
done
load_after=$(load)

# Each run ends with the program's table: extract, query, warm, host, cold, routino, two ratios.
# The rows of the queries are collected from every run; the "median of the queries" rows are
# recomputed from the medians across runs. A query with no value in any run is left out.
awk -v runs="$runs" -v core="$core" -v before="$load_before" -v after="$load_after" '
  function median(list, n,    a, i, j, t, k) {
    k = split(list, a, " ")
    for (i = 2; i <= k; ++i) { t = a[i]; for (j = i - 1; j >= 1 && a[j] + 0 > t + 0; --j) a[j + 1] = a[j]; a[j + 1] = t }
    if (k == 0) return 0
    return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
  }
  function ratio(a, b) { return b > 0 ? sprintf("%.2f", a / b) : "-" }
  FNR == 1 { table = 0 }
  /^extract +query +warm ms/ { table = 1; next }
  table && NF == 0 { table = 0; next }
  # A query that this run did not measure (a benchmark filter) has only zeros.
  table && NF == 8 && $2 != "median" && $3 + $4 + $5 + $6 > 0 {
    key = $1 SUBSEP $2
    if (!(key in seen)) { seen[key] = 1; order[++n] = key; extractOf[key] = $1; queryOf[key] = $2 }
    for (c = 3; c <= 6; ++c) values[key, c] = values[key, c] " " $c
    next
  }
  END {
    if (n == 0) { print "no table in the benchmark output" > "/dev/stderr"; exit 1 }
    printf "RouteCalcBench, %d runs on core %s; load average before %s, after %s\n", runs, core, before, after
    printf "medians of the runs, ms (routino: its own search time from --logtime)\n\n"
    printf "| extract | query | warm | warm, host locks | cold | routino search | warm/routino | cold/routino |\n"
    printf "|---|---|---|---|---|---|---|---|\n"
    for (i = 1; i <= n; ++i) {
      key = order[i]
      for (c = 3; c <= 6; ++c) m[c] = median(values[key, c])
      printf "| %s | %s | %.2f | %.2f | %.2f | %.2f | %s | %s |\n", extractOf[key], queryOf[key], m[3], m[4], m[5], m[6], ratio(m[3], m[6]), ratio(m[5], m[6])
      e = extractOf[key]
      if (!(e in extracts)) { extracts[e] = 1; eorder[++ne] = e }
      for (c = 3; c <= 6; ++c) perExtract[e, c] = perExtract[e, c] " " m[c]
    }
    printf "\n| extract (median of the queries) | warm | warm, host locks | cold | routino search | warm/routino | cold/routino |\n"
    printf "|---|---|---|---|---|---|---|\n"
    for (i = 1; i <= ne; ++i) {
      e = eorder[i]
      for (c = 3; c <= 6; ++c) m[c] = median(perExtract[e, c])
      printf "| %s | %.2f | %.2f | %.2f | %.2f | %s | %s |\n", e, m[3], m[4], m[5], m[6], ratio(m[3], m[6]), ratio(m[5], m[6])
    }
  }' "$out"/run-*.txt
echo
echo "each run's output: $out" >&2
