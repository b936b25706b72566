#!/usr/bin/env bash
# The headless demo of ./run.sh on a machine without a display: the device powered on from a copy of
# the default image, every program headless at 480 x 272 and scripted (platform/Script.h). Its
# screenshots go to OUT_DIR with an index page.
#   scripts/demo.sh BUILD_DIR DEVICE_DIR OUT_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
image="$(cd "$2" && pwd)"
out="$3"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
rm -f "$out"/*.png "$out"/index.html

work="$build/demo-device"
rm -rf "$work"
cp -a "$image" "$work"
# A new device: no settings, no registry, no starts counted.
rm -rf "$work/Storage/Settings/Navigation/"*.reg "$work/.registry.db"* "$work/.starts-"* "$work/scripts"
scripts="$work/scripts"
mkdir -p "$scripts"
export VELOMAR_IPC_NAMESPACE="velomar-demo-$$"
# The recorded drive on the default map (data/drives), with the checkout.
drive="$(cd "$(dirname "$0")/.." && pwd)/data/drives/neubrandenburg-sim-car38.nmea"
if [ ! -f "$drive" ]; then drive=""; fi
shot() { printf 'idle\nshot %s/%s.png\n' "$out" "$1"; }

# Power-on: the start screen, its navigation button; the navigator's first start shows the
# agreement a new user meets.
{ printf 'wait 1\n'; shot 01-start-screen; printf 'tap 83 154\nidle\n'; shot 02-starting-the-navigation; printf 'wait 8000\n'; } \
  > "$scripts/StartShell.1.script"
{ printf 'wait 1\nwait 2000\n'; shot 03-first-start-agreement; printf 'quit\n'; } > "$scripts/VelomarApp.1.script"
# The navigator on the image as set up: its first screen and the main menu; an address typed
# letter by letter on the keyboard (Neubrandenburg, Greifstrasse 12) and the route to it, which is
# calculated once the recorded drive's first fix arrives; a few moments of guidance along the
# drive, whose announcements go to the device's sound file; then the settings.
{ printf 'wait 1\nwait 2000\n'; shot 04-destination
  printf 'key hk5\nidle\n'; shot 05-main-menu
  tap_wait() { printf 'tap %s %s\nwait %s\nidle\n' "$1" "$2" "$3"; }
  # The keyboard's letters at 480 x 272: three rows of a German keyboard, 48 pixels a key.
  type_letters() {
    local text="$1" i letter row rows=(QWERTZUIOP ASDFGHJKL YXCVBNM) ys=(90 126 162) before
    for ((i = 0; i < ${#text}; i++)); do
      letter="${text:i:1}"
      for row in 0 1 2; do
        before="${rows[row]%%"$letter"*}"
        if [ "$before" != "${rows[row]}" ]; then tap_wait $((24 + 48 * ${#before})) "${ys[row]}" 1500; break; fi
      done
      if [ "$i" = 3 ] && [ -n "${2:-}" ]; then shot "$2"; fi
    done
  }
  tap_wait 120 244 800                               # the destination button: the country
  tap_wait 122 114 800                               # "Address"
  tap_wait 290 87 1500                               # the city field's keyboard
  type_letters NEUBRANDENBURG 06-typing-the-city
  shot 07-city-typed
  tap_wait 48 54 1500                                # the first city match
  type_letters GREIF
  shot 08-street-typed
  tap_wait 56 54 1500                                # the first street match
  tap_wait 120 198 800                               # the digits
  tap_wait 24 90 800
  tap_wait 72 90 800
  tap_wait 336 54 3000; shot 09-address             # the house number's match
  tap_wait 418 191 3000; shot 10-waiting-for-the-position   # the next step
  if [ -n "$drive" ]; then
    printf 'drive %s +07:12\nwait 6000\nidle\n' "$drive"; shot 11-route-on-the-map
    printf 'key hk2\nwait 4000\nidle\n'; shot 12-guidance
    printf 'wait 25000\nidle\n'; shot 13-guidance-later
  fi
  printf 'key hk4\nidle\n'; shot 14-settings
  printf 'quit\n'; } > "$scripts/VelomarApp.2.script"
# The getting-started slides.
{ printf 'wait 1\n'; shot 15-slides-contents; printf 'tap 300 248\nidle\n'; shot 16-slides-welcome; printf 'quit\n'; } \
  > "$scripts/IntroViewer.1.script"

options=(--root "$work" --screen 480x272 --headless --scripts "$scripts")
"$work/Storage/Velomar/StartShell.exe" "${options[@]}" || true
"$build/tools/devicewatch/devicewatch" wait > /dev/null
"$build/tools/setupdevice/setupdevice" "$work"
"$work/Storage/Velomar/VelomarApp.exe" "${options[@]}" || true
# Headless, the navigator's sound goes to the device's sound file; the guidance's announcements
# are what follows the start chime (the log's first run). Kept with its loudness as sox measures it.
rm -f "$out"/*.wav "$out"/sound.txt
if [ -n "$drive" ] && [ -s "$work/sound.wav" ]; then
  after_chime="$(awk '$1 == "run" { runs++; if (runs == 2) { print $NF; exit } }' "$work/sound.log")"
  if [ -n "$after_chime" ]; then
    sox "$work/sound.wav" "$out/guidance-announcements.wav" trim "${after_chime}s"
    sox "$out/guidance-announcements.wav" -n stat 2> "$out/sound.txt" || true
  fi
fi
"$work/Storage/Velomar/IntroViewer.exe" "${options[@]}" || true
"$build/tools/devicewatch/devicewatch" wait > /dev/null

{
  printf '<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>Velomar demo</title></head><body>\n'
  printf '<h1>Velomar: the headless demo</h1>\n'
  for picture in "$out"/*.png; do
    name="$(basename "$picture" .png)"
    printf '<figure><img src="%s.png" alt="%s"><figcaption>%s</figcaption></figure>\n' "$name" "$name" \
      "$(printf '%s' "${name#??-}" | tr '-' ' ')"
  done
  if [ -f "$out/guidance-announcements.wav" ]; then
    printf '<h2>The guidance spoken</h2>\n<audio controls src="guidance-announcements.wav"></audio>\n'
    printf '<pre>%s</pre>\n' "$(grep -E 'Length|RMS +amplitude|Maximum amplitude' "$out/sound.txt")"
  fi
  printf '</body></html>\n'
} > "$out/index.html"
echo "run.sh: the headless demo's screenshots are in $out (index: $out/index.html)"
