#!/usr/bin/env bash
# What ./run.sh tells a newcomer while the first run takes its time: a line per stage in order
# (packages, build with the number of files and how long a first run takes, device image,
# power-on), the build's progress in ninja's status line, and at power-on how to power off and
# where the sound goes without a sound card. run.sh runs in a copy of its folder whose packages
# script, image preparation, device watch, cmake and ninja are stand-ins; the "device" is a shell
# script that ends at once.
set -uo pipefail
source="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
mkdir -p "$tree/scripts" "$tree/build/tools/devicewatch" "$work/bin"
cp "$source/run.sh" "$tree/"
cp "$source/scripts/build-options.sh" "$tree/scripts/"
stub() {  # stub FILE BODY
  printf '#!/usr/bin/env bash\n%s\n' "$2" > "$1"
  chmod +x "$1"
}
stub "$tree/scripts/ensure-packages.sh" 'exit 0'
stub "$tree/scripts/prepare-device-image.sh" 'mkdir -p "$2/Storage/Velomar" "$2/Windows"
printf "#!/usr/bin/env bash\nexit 0\n" > "$2/Storage/Velomar/StartShell.exe"
printf "#!/usr/bin/env bash\ncat > /dev/null\n" > "$2/Windows/AudioManager.exe"
chmod +x "$2/Storage/Velomar/StartShell.exe" "$2/Windows/AudioManager.exe"'
stub "$tree/build/tools/devicewatch/devicewatch" 'echo 0'
# A first build (no navigator built yet): the build records the status line it was given.
stub "$work/bin/cmake" "if [ \"\$1\" = --build ]; then printf '%s\n' \"\$NINJA_STATUS\" > '$work/status'; fi"

cd "$tree" && DISPLAY=:99 PATH="$work/bin:$PATH" ./run.sh > "$work/out" 2>&1
code=$?
failures=0
fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}
[ "$code" = 0 ] || fail "run.sh ended with $code: $(cat "$work/out")"
# The stages in their order, each line once.
expected=("[1/4] packages" "[2/4] build: compiling the programs for the first time" "[3/4] device image" "[4/4] power-on")
at=0
for want in "${expected[@]}"; do
  line="$(grep -nF "run.sh $want" "$work/out" | head -n 1 | cut -d: -f1)"
  if [ -z "$line" ]; then
    fail "no line \"run.sh $want\""
  elif [ "$line" -le "$at" ]; then
    fail "\"run.sh $want\" comes before the stage above it"
  else
    at="$line"
  fi
done
grep -q "minutes" "$work/out" || fail "the build's line says nothing of how long a first run takes"
grep -q "%p" "$work/status" 2> /dev/null && grep -q "%f" "$work/status" ||
  fail "ninja's status line shows no progress: \"$(cat "$work/status" 2> /dev/null)\""
grep -q "Power off:.*Quit.*Exit.*Ctrl-C" "$work/out" || fail "power-on says nothing of how to power off"
grep -q "Sound:.*sound.wav" "$work/out" || fail "power-on says nothing of where the sound goes"
[ "$failures" = 0 ] || { echo "run.sh said:"; cat "$work/out"; }
echo "$((9 - failures)) passed, $failures failed"
[ "$failures" = 0 ]
