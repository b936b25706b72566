#!/usr/bin/env bash
# Instructions of the route calculation benchmark's queries, counted by callgrind: every query of
# both extracts once warm, once on the host's locks and once cold (RouteCalcBench --routes_once),
# the compile and set-up of the extracts and the digest of each route not counted. Independent of the machine's load, so two
# trees can be compared on a busy machine.
#
#   bench/route-calc-instructions.sh [OUT] [FUNCTION...]
#
# OUT: the callgrind file to write (default route-calc.callgrind in the current folder; delete it
# when done). Each FUNCTION pattern (a grep -E pattern on callgrind_annotate's names, e.g.
# 'RouteCalcPhaseDriver::Step') adds its inclusive count to the summary.
# Environment: BENCH (default build/bench/RouteCalcBench, built with -DVELOMAR_BENCH=ON).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bench=${BENCH:-$root/build/bench/RouteCalcBench}
out=${1:-route-calc.callgrind}
[ $# -gt 0 ] && shift
command -v valgrind >/dev/null || { echo "valgrind is missing" >&2; exit 2; }
[ -x "$bench" ] || { echo "no $bench: configure with -DVELOMAR_BENCH=ON and build RouteCalcBench" >&2; exit 2; }

# The digest of each route's entries that --routes_once prints is not counted.
valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect='*MeasuredRoute*' --toggle-collect='*UncountedDigest*' \
  "$bench" --routes_once \
  >"$out.routes" 2>"$out.log" || { cat "$out.routes" "$out.log" >&2; exit 1; }
cat "$out.routes"
echo
annotated=$(callgrind_annotate --inclusive=yes --threshold=100 "$out" 2>/dev/null)
count() {
  # The largest inclusive count of a line naming the function (its own line, not its callers').
  grep -E "^ *[0-9,]+ \( *[0-9.]+%\) .*$1" <<<"$annotated" | grep -v '=>' | head -1 | awk '{ gsub(",", "", $1); print $1 }'
}
printf '%-40s %16s\n' "instructions (inclusive)" "Ir"
for f in 'MeasuredRouteWarm' 'MeasuredRouteHostLocks' 'MeasuredRouteCold' "$@"; do
  printf '%-40s %16s\n' "$f" "$(count "$f")"
done
rm -f "$out.routes" "$out.log"
