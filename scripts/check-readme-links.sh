#!/usr/bin/env bash
# The README's pictures and the files it links to exist: a picture renamed or dropped from
# docs/pictures fails here instead of showing a newcomer a broken image.
#   scripts/check-readme-links.sh [README]
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
readme="${1:-$root/README.md}"
folder="$(cd "$(dirname "$readme")" && pwd)"
pictures=0
missing=0
# Markdown links and images: [text](target) and ![text](target); web addresses and anchors are not files.
while IFS= read -r target; do
  case "$target" in http://*|https://*|\#*) continue ;; esac
  case "$target" in *.png|*.jpg|*.gif|*.svg) pictures=$((pictures + 1)) ;; esac
  if [ ! -e "$folder/${target%%#*}" ]; then
    echo "$readme: links to $target, which does not exist" >&2
    missing=$((missing + 1))
  fi
done < <(grep -o '\]([^)]*)' "$readme" | sed 's/^](//; s/)$//')
if [ "$pictures" = 0 ]; then
  echo "$readme: shows no picture" >&2
  exit 1
fi
[ "$missing" = 0 ]
