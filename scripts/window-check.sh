#!/usr/bin/env bash
# Powers the device on in its window on a virtual X server and drives it with xdotool, as a person
# at the window would: "Navigation" on the start screen opens the navigator's first-start screen
# while the shell ends; its "Quit" ends the navigator and with it ./run.sh; a second power-on, the
# start screen's "Factory settings" and "Yes" reboot the device and the start screen comes back;
# its "Exit" ends the run. Each step prints "ok" or "FAILED"; the exit code counts the failures.
#   scripts/window-check.sh [OUT]     (OUT: the log and, with ImageMagick's import, screenshots)
# Runs itself under xvfb-run when no X display is set. The taps are the 480x272 start screen's and
# agreement's buttons. The programs' windows are found by class (StartShell, VelomarApp): both are
# titled "Velomar".
set -uo pipefail
cd "$(dirname "$0")/.."
out="$(mkdir -p "${1:-build/window-check}" && cd "${1:-build/window-check}" && pwd)"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 800x600x24" "$0" "$out"
fi
unset WAYLAND_DISPLAY
root="$(mktemp -d)"
log="$out/run.log"
: > "$log"
failures=0
step() { echo "window-check: $1: $2"; if [ "$2" != ok ]; then failures=$((failures + 1)); fi; }
window() { xdotool search --class "$1" 2>/dev/null | head -n 1; }
# Waits up to $2 seconds until the command in the remaining words succeeds.
within() {
  local seconds="$1"; shift
  local end=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.2
  done
}
shown() { [ -n "$(window "$1")" ]; }
gone() { [ -z "$(window "$1")" ]; }
ended() { ! kill -0 "$1" 2>/dev/null; }
tap() { xdotool mousemove --window "$(window "$1")" "$2" "$3" click 1; }
shot() { if command -v import >/dev/null; then sleep 1; import -window root "$out/$1.png"; fi; }
cleanup() {
  if [ -n "${run:-}" ] && ! ended "$run"; then kill "$run"; fi
  rm -rf "$root"
}
trap cleanup EXIT

# The first power-on builds and prepares the image.
./run.sh --root "$root" >>"$log" 2>&1 &
run=$!
within 900 shown StartShell && step "the start screen opens" ok || step "the start screen opens" FAILED
shot 1-start-screen
tap StartShell 80 140
if within 20 shown VelomarApp && within 20 gone StartShell; then
  step "Navigation opens the navigator and the shell ends" ok
else
  step "Navigation opens the navigator and the shell ends" FAILED
fi
shot 2-navigator
ended "$run" && step "run.sh runs while the navigator does" FAILED || step "run.sh runs while the navigator does" ok
tap VelomarApp 299 191
if within 20 gone VelomarApp && within 10 ended "$run"; then
  wait "$run"
  step "the navigator's Quit ends it and run.sh (code $?)" ok
else
  step "the navigator's Quit ends it and run.sh" FAILED
fi

./run.sh --root "$root" >>"$log" 2>&1 &
run=$!
within 120 shown StartShell && step "the start screen opens again" ok || step "the start screen opens again" FAILED
tap StartShell 214 232
sleep 1
tap StartShell 180 244
if within 30 grep -q "powering on again" "$log" && within 30 shown StartShell; then
  step "Factory settings, Yes: the device reboots and the start screen comes back" ok
else
  step "Factory settings, Yes: the device reboots and the start screen comes back" FAILED
fi
shot 3-after-reboot
tap StartShell 422 232
if within 20 ended "$run"; then
  wait "$run"
  step "the start screen's Exit ends run.sh (code $?)" ok
else
  step "the start screen's Exit ends run.sh" FAILED
fi
echo "window-check: $failures failed; the log is $log"
exit "$failures"
