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
shot() { printf 'idle\nshot %s/%s.png\n' "$out" "$1"; }

# Power-on: the start screen, its navigation button; the navigator's first start shows the
# agreement a new user meets.
{ printf 'wait 1\n'; shot 01-start-screen; printf 'tap 83 154\nidle\n'; shot 02-starting-the-navigation; printf 'wait 8000\n'; } \
  > "$scripts/StartShell.1.script"
{ printf 'wait 1\nwait 2000\n'; shot 03-first-start-agreement; printf 'quit\n'; } > "$scripts/VelomarApp.1.script"
# The navigator on the image as set up: its first screen, the main menu, the map, the settings.
{ printf 'wait 1\nwait 2000\n'; shot 04-destination
  printf 'key hk5\nidle\n'; shot 05-main-menu
  printf 'key hk3\nidle\nwait 1000\n'; shot 06-map
  printf 'key hk4\nidle\n'; shot 07-settings
  printf 'quit\n'; } > "$scripts/VelomarApp.2.script"
# The getting-started slides.
{ printf 'wait 1\n'; shot 08-slides-contents; printf 'tap 300 248\nidle\n'; shot 09-slides-welcome; printf 'quit\n'; } \
  > "$scripts/IntroViewer.1.script"

options=(--root "$work" --screen 480x272 --headless --scripts "$scripts")
"$work/Storage/Velomar/StartShell.exe" "${options[@]}" || true
"$build/tools/devicewatch/devicewatch" wait > /dev/null
"$build/tools/setupdevice/setupdevice" "$work"
"$work/Storage/Velomar/VelomarApp.exe" "${options[@]}" || true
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
  printf '</body></html>\n'
} > "$out/index.html"
echo "run.sh: no display; the demo's screenshots are in $out (index: $out/index.html)"
