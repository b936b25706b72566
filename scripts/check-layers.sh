#!/usr/bin/env bash
# Fails when a file includes a folder listed after its own in the root CMakeLists.txt
# (VELOMAR_FOLDERS): dependencies point downwards only. Prints every such file and include.
#   scripts/check-layers.sh [ROOT]     (default: the repository this script lives in)
# The rule is for the libraries: test programs (files below a tests/ folder) are executables like
# the programs and may include what they link. Two folders that depend on each other by design
# are named in scripts/layer-exceptions.txt ("from -> to", with the reason); nothing else passes.
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"

folders=$(awk '/^set\(VELOMAR_FOLDERS/{on=1; sub(/^set\(VELOMAR_FOLDERS/, "")}
               on{line=$0; sub(/#.*/, "", line); if (sub(/\).*/, "", line)) {print line; on=0} else print line}' \
          CMakeLists.txt | tr -s ' \t' '\n' | sed '/^$/d')
if [ -z "$folders" ]; then
  echo "check-layers: no VELOMAR_FOLDERS list in $root/CMakeLists.txt" >&2
  exit 2
fi

if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files=$(git -C "$root" ls-files --cached --others --exclude-standard -- '*.h' '*.hpp' '*.c' '*.cc' '*.cpp')
else
  files=$(find . -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cc' -o -name '*.cpp' \) | sed 's#^\./##')
fi

exceptions=""
if [ -f scripts/layer-exceptions.txt ]; then
  exceptions=$(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' scripts/layer-exceptions.txt | awk '{print $1 ">" $3}')
fi

# Every file with its own include lines, then one awk pass decides. One grep reads many files
# (a grep a file took a minute and a half of CPU time in each ./test.sh); a file listed but gone
# is passed over (-s), and /dev/null makes grep name the file on every line.
printf '%s\n' "$files" | tr '\n' '\0' | {
  xargs -0 grep -snE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' /dev/null || true
} | awk -v list="$folders" -v allowed="$exceptions" '
  BEGIN {
    n = split(list, names, "\n")
    for (i = 1; i <= n; i++) rank[names[i]] = i
    m = split(allowed, pairs, "\n")
    for (i = 1; i <= m; i++) exempt[pairs[i]] = 1
  }
  # The listed folder a path lies in: the longest listed prefix ("programs/shell" before "programs").
  function folder_of(path,   best, name) {
    best = ""
    for (name in rank)
      if ((path == name || index(path, name "/") == 1) && length(name) > length(best)) best = name
    return best
  }
  {
    # file:line:#include "path"
    file = $0; sub(/:.*/, "", file)
    rest = substr($0, length(file) + 2)
    line = rest; sub(/:.*/, "", line)
    inc = rest; sub(/^[^"]*"/, "", inc); sub(/".*/, "", inc)
    own = folder_of(file)
    if (own == "") next
    target = folder_of(inc)
    if (target == "" || rank[target] <= rank[own]) next
    if (file ~ /(^|\/)tests\//) next
    if ((own ">" target) in exempt) next
    printf "%s:%s: includes \"%s\" (%s is listed after %s)\n", file, line, inc, target, own
    bad++
  }
  END {
    if (bad) { printf "check-layers: %d include(s) against the folder order\n", bad; exit 1 }
  }'
