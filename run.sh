#!/usr/bin/env bash
# Prepares the default device image and powers the device on: the start-screen shell in a window,
# from which the navigator starts. Without a display it plays a headless demo and leaves its
# screenshots in demo/; so it does when SDL cannot open a window. ./run.sh --help tells the options.
set -euo pipefail
cd "$(dirname "$0")"

usage() {
  cat <<'EOF'
./run.sh [options] [program options]

Installs what is missing, builds, prepares the default device image and powers the device on: the
start screen (StartShell) in a window, from which "Navigation" starts the navigator (VelomarApp).
The device runs until none of its programs runs any more; after a reboot (the start screen's
"Restart the device", a factory reset, or the navigator's restart) it powers on again.

Options:
  --help            this text
  --navigator       power on straight into the navigator instead of the start screen
  --set-up          prepare the image as set up (agreement accepted, position hardware chosen), so
                    that the navigator starts at its main menu instead of the start-up screens
  --demo            play the headless demo even with a display
  --root DIR        the device image (default build/device)
  --screen WxH      the screen size: 480x272 (default), 320x240 or 240x320
  --scale N         window pixels per screen pixel (1 to 8)
  --headless, --script FILE, --scripts DIR
                    run the programs without a window, each start running a script (taps, keys,
                    waits, screenshots; see platform/Script.h)

Keys in the window: the mouse is the touch screen; F1 to F5 are the device's hard keys (F1 starts
the navigation from the start screen; in the navigator F1 destination, F2 navigation, F3 map, F4
settings, F5 main menu); arrows, Return, Escape, Backspace, PageUp/PageDown, letters and digits
as on the device's keyboard. The file "keytable.txt" in the device root changes the key table:
lines "SDL key name = virtual key", e.g. "F12 = 0xC5".

The device model: the file ".device" in the device root (screen, battery, backlight, serial ports,
GPS receiver, libraries; see docs/developer.md, "Running as a given device model").

Where things go: the device image is build/device (or --root); its internal flash is
build/device/Storage, the storage card build/device/SD. Screenshots of scripted runs go where their
script's "shot" lines say; the demo writes demo/*.png and demo/index.html.
EOF
}

navigator=0
set_up=0
demo=0
device="$PWD/build/device"
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --help|-h) usage; exit 0 ;;
    --navigator) navigator=1 ;;
    --set-up) set_up=1 ;;
    --demo) demo=1 ;;
    --root) device="${2:?--root needs a folder}"; shift ;;
    --root=*) device="${1#--root=}" ;;
    *) args+=("$1") ;;
  esac
  shift
done
case " ${args[*]-} " in *" --headless "*) headless=1 ;; *) headless=0 ;; esac
if [ "$demo" = 0 ] && [ "$headless" = 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  demo=1
fi

# A line per stage, so that a newcomer sees where the first run is and what it waits for.
stage() { echo "run.sh [$1/4] $2" >&2; }

stage 1 "packages: installing the Debian packages that are missing (none on later runs)"
scripts/ensure-packages.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# The same options as ./test.sh gives the folder they share (scripts/build-options.sh): line
# tables only as debug information, libraries in units of several files. VELOMAR_LEAN_DEBUG=0
# gives full debug information, VELOMAR_UNITY_FILES=0 compiles every library file alone.
source scripts/build-options.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${velomar_build_options[@]}" >/dev/null
targets=(VelomarApp IntroViewer StartShell mapc skingen wceload wavgen voicegen setupdevice devicewatch deviceconnection
  AudioManager)
if [ -x build/programs/navigator/VelomarApp ]; then
  stage 2 "build: compiling what changed"
else
  stage 2 "build: compiling the programs for the first time (7 to 14 minutes on two cores, less with more)"
fi
# Ninja's status line says how far the build is and for how long it has run.
NINJA_STATUS="${NINJA_STATUS:-[%p, %f of %t, %e s] }" cmake --build build -j "$(nproc)" --target "${targets[@]}"

mkdir -p "$device"
device="$(cd "$device" && pwd)"
program="$device/Storage/Velomar"
stage 3 "device image: skin, voice recordings and the map in $device (the first time about a minute)"
scripts/prepare-device-image.sh build "$device"
if [ "$set_up" = 1 ]; then build/tools/setupdevice/setupdevice "$device"; fi

if [ "$demo" = 1 ]; then
  stage 4 "power-on: no window here, so the headless demo plays (about a minute); its pictures go to demo/"
  exec scripts/demo.sh build "$device" "$PWD/demo"
fi

# The device's programs see each other in a namespace of their own, named after the image.
export VELOMAR_IPC_NAMESPACE="velomar-run-$(printf '%s' "$device" | cksum | cut -d' ' -f1)"
first="$program/StartShell.exe"
if [ "$navigator" = 1 ]; then first="$program/VelomarApp.exe"; fi
# Without a window system SDL falls back to an invisible offscreen window; asked for the real ones
# only, it fails to open the window, and the demo plays instead (unless the caller chose a driver).
if [ -z "${SDL_VIDEODRIVER:-}" ]; then export SDL_VIDEODRIVER=x11,wayland; fi
errors="$(mktemp)"
# The device's audio manager runs from power-on to power-off, as the device starts it. It reads
# commands until its input ends, so its input is a pipe this script holds open (the device's
# programs inherit the open end too); at power-off it is ended. Its report lines are not needed.
audio_manager=""
stop_audio_manager() {
  if [ -n "$audio_manager" ]; then
    exec 9>&-
    kill "$audio_manager" 2>/dev/null || true
    wait "$audio_manager" 2>/dev/null || true
  fi
  audio_manager=""
}
start_audio_manager() {
  stop_audio_manager
  local pipe
  pipe="$(mktemp -u)"
  mkfifo "$pipe"
  "$device/Windows/AudioManager.exe" --namespace "$VELOMAR_IPC_NAMESPACE" < "$pipe" > /dev/null &
  audio_manager=$!
  exec 9> "$pipe"
  rm -f "$pipe"
}
trap 'stop_audio_manager; rm -f "$errors"' EXIT
if [ "$headless" = 1 ]; then
  stage 4 "power-on: the device runs headless until its programs end"
else
  stage 4 "power-on: the start screen in a window; \"Navigation\" (or F1) starts the navigator"
  echo "  Power off: the navigator's Quit (main menu), the start screen's Exit, closing the window, or Ctrl-C here." >&2
  echo "  Sound: the sound card; without one the device's sound goes to $device/sound.wav (\"play\" plays it)." >&2
fi
while :; do
  start_audio_manager
  # The reboot counter lives in the device's programs table, which goes when the last program of
  # the device (the audio manager stopped above among them) leaves: the count a reboot is seen by
  # is read anew at each power-on.
  reboots="$(build/tools/devicewatch/devicewatch reboots)"
  # The program's errors are shown and kept: a window SDL cannot open (no X server behind DISPLAY,
  # no video driver) ends it with code 2 and a "display:" line, and the demo plays instead. The
  # copy is not waited for: the programs the first one starts keep writing to it.
  : > "$errors"
  "$first" --root "$device" ${args[@]+"${args[@]}"} 2> >(tee -a "$errors" >&2) && code=0 || code=$?
  window_failed=0
  if [ "$code" = 2 ] && [ "$headless" = 0 ]; then
    for _ in 1 2 3 4 5 6 7 8 9 10; do
      if grep -q '^display: ' "$errors"; then window_failed=1; break; fi
      sleep 0.1
    done
  fi
  if [ "$window_failed" = 1 ]; then
    echo "run.sh: the window cannot be opened ($(sed -n 's/^display: //p' "$errors" | head -n 1)); playing the headless demo" >&2
    rm -f "$errors"
    exec scripts/demo.sh build "$device" "$PWD/demo"
  fi
  # The shell ends once it started the navigator: the device runs while any of its programs does.
  now="$(build/tools/devicewatch/devicewatch wait)"
  if [ "$now" -le "$reboots" ]; then break; fi
  echo "run.sh: the device rebooted; powering on again" >&2
  first="$program/StartShell.exe"
done
