#!/usr/bin/env bash
# The README link check: the project's README passes, and a README with a missing picture, a
# missing linked file or no picture at all fails.
set -uo pipefail
check="$(cd "$(dirname "$0")/.." && pwd)/check-readme-links.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
expect() {  # expect CODE README
  "$check" "$2" 2> "$work/err"
  local code=$?
  if { [ "$1" = 0 ] && [ "$code" != 0 ]; } || { [ "$1" != 0 ] && [ "$code" = 0 ]; }; then
    echo "FAIL: $2 gave $code: $(cat "$work/err")"
    failures=$((failures + 1))
  fi
}
expect 0 "$(dirname "$check")/../README.md"
mkdir -p "$work/docs/pictures"
touch "$work/docs/pictures/map.png" "$work/docs/developer.md"
printf '# T\n\n![map](docs/pictures/map.png)\n\nSee [notes](docs/developer.md) and [web](https://example.org).\n' > "$work/ok.md"
expect 0 "$work/ok.md"
printf '# T\n\n![map](docs/pictures/gone.png)\n' > "$work/gone.md"
expect 1 "$work/gone.md"
printf '# T\n\n![map](docs/pictures/map.png) [notes](docs/missing.md)\n' > "$work/link.md"
expect 1 "$work/link.md"
printf '# T\n\nNo picture.\n' > "$work/none.md"
expect 1 "$work/none.md"
echo "$(( 5 - failures )) passed, $failures failed"
[ "$failures" = 0 ]
