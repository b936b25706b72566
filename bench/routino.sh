#!/bin/sh
# The same route queries answered by routino, for the route calculation benchmark.
#   routino.sh prepare DIR EXTRACT                          builds routino's database in DIR
#   routino.sh route DIR quickest|shortest LAT1 LON1 LAT2 LON2
#                                                           prints "metres seconds" of the route
#   routino.sh search DIR quickest|shortest LAT1 LON1 LAT2 LON2
#                                                           prints routino's own route search time in
#                                                           microseconds (the sum of its timed search
#                                                           steps: start, finish, middle and combined
#                                                           route; not loading nor the closest points)
set -e
cmd=$1
dir=$2
case "$cmd" in
  prepare)
    mkdir -p "$dir"
    planetsplitter --dir="$dir" --tagging=/usr/share/routino/tagging.xml "$3" >/dev/null 2>&1
    ;;
  route)
    routino-router --dir="$dir" --profiles=/usr/share/routino/profiles.xml --transport=motorcar --"$3" \
      --output-text --output-stdout --quiet --lat1="$4" --lon1="$5" --lat2="$6" --lon2="$7" 2>/dev/null |
      awk -F'\t' '/Waypt#2/ { gsub(/ km| min| /, "", $5); gsub(/ km| min| /, "", $6); printf "%d %d\n", $5 * 1000, $6 * 60 }'
    ;;
  search)
    routino-router --dir="$dir" --profiles=/usr/share/routino/profiles.xml --transport=motorcar --"$3" \
      --output-none --logtime --loggable --lat1="$4" --lon1="$5" --lat2="$6" --lon2="$7" 2>&1 |
      awk '/Found (Start|Finish|Middle|Combined) Route/ { split(substr($0, 2, 13), t, "[:.]"); us += (t[1] * 60 + t[2]) * 1000000 + t[3] }
           /Routed OK/ { ok = 1 } END { if (ok) printf "%d\n", us; else exit 1 }'
    ;;
  *)
    echo "usage: $0 prepare DIR EXTRACT | route|search DIR quickest|shortest LAT1 LON1 LAT2 LON2" >&2
    exit 2
    ;;
esac
