#!/usr/bin/env bash
# The layer check on small fixture trees: a wrong include fails and is named with its file and
# line, a right one passes, tests and the listed exceptions pass, and a folder below programs/ is
# told apart from programs/ itself.
set -uo pipefail
check="$(cd "$(dirname "$0")/.." && pwd)/check-layers.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# make_tree DIR: the folder order "engine routing guidance navengine app programs/shell tools".
make_tree() {
  mkdir -p "$1"/{engine,routing,guidance,navengine,app,programs/shell,tools,scripts,engine/tests}
  printf 'set(VELOMAR_FOLDERS\n  engine routing guidance  # the core\n  navengine app\n  programs/shell tools)\n' > "$1/CMakeLists.txt"
  echo '#pragma once' > "$1/navengine/NavEngine.h"
  printf '#include "engine/Base.h"\n' > "$1/navengine/NavEngine.cpp"
  printf '#include "navengine/NavEngine.h"\n#include "engine/Base.h"\n' > "$1/app/Host.cpp"
  echo '#pragma once' > "$1/engine/Base.h"
}

# expect NAME CODE PATTERN DIR: the check's exit code and a line of its output.
expect() {
  local out code
  out="$("$check" "$4" 2>&1)"; code=$?
  if [ "$code" != "$2" ] || ! grep -qE -- "$3" <<<"$out"; then
    echo "FAILED: $1 (exit $code, wanted $2 and /$3/)"; echo "$out" | sed 's/^/  | /'
    failures=$((failures + 1))
  else
    echo "ok: $1"
  fi
}

t="$work/good"; make_tree "$t"
expect "a tree that points downwards passes" 0 '^$|.*' "$t"

t="$work/wrong"; make_tree "$t"
printf '#pragma once\n#include "navengine/NavEngine.h"\n' > "$t/engine/Wrong.h"
expect "engine including navengine fails, named by file and line" 1 \
  '^engine/Wrong.h:2: includes "navengine/NavEngine.h"' "$t"

t="$work/program"; make_tree "$t"
printf '#include "programs/shell/Shell.h"\n' > "$t/app/Shell.cpp"
expect "app including programs/shell fails" 1 '^app/Shell.cpp:1: includes "programs/shell/Shell.h" \(programs/shell is listed after app\)' "$t"
printf '#include "app/Host.h"\n' > "$t/programs/shell/Uses.cpp"
rm "$t/app/Shell.cpp"
expect "programs/shell including app passes" 0 '.*' "$t"

t="$work/tests"; make_tree "$t"
printf '#include "tools/Writer.h"\n#include "app/Host.h"\n' > "$t/engine/tests/MapTest.cpp"
expect "tests may include what they link" 0 '.*' "$t"

t="$work/exception"; make_tree "$t"
printf '#include "guidance/Info.h"\n' > "$t/routing/Follower.cpp"
expect "an include of a later folder fails without an exception" 1 '^routing/Follower.cpp:1:' "$t"
printf 'routing -> guidance  # both ways by design\n' > "$t/scripts/layer-exceptions.txt"
expect "a listed exception passes" 0 '.*' "$t"
printf '#include "navengine/NavEngine.h"\n' > "$t/routing/Other.cpp"
expect "an exception covers its own pair only" 1 '^routing/Other.cpp:1: includes "navengine/NavEngine.h"' "$t"

t="$work/nolist"; mkdir -p "$t"; echo 'project(X)' > "$t/CMakeLists.txt"
expect "a tree without a folder list is an error" 2 'no VELOMAR_FOLDERS' "$t"

[ "$failures" = 0 ] && echo "check-layers-test: all cases passed" || echo "check-layers-test: $failures case(s) failed"
[ "$failures" = 0 ]
