#!/usr/bin/env bash
# Prepares the default device image of a build (./run.sh does it for build/device): the navigator,
# the start-screen shell and the getting-started viewer in the program folder \Storage\Velomar
# (links to the build's programs) with the factory settings files, the default skin with the start
# chime and the phrase recordings of each of its languages, the speech lingware, the map of the
# default data in its MapRegions folder, a storage card "SD" with its "tracks" folder, and the
# device's cabinet installer \Windows\wceload.exe (a link to the build's program, as the device's
# own). The device carries every outside library the programs load, with the simulated hardware
# behind them: the FM receiver on COM1 playing "tmc.scn", the phone module set by "ril.txt", a data
# connection of its network, and the audio manager \Windows\AudioManager.exe that ./run.sh starts.
#   scripts/prepare-device-image.sh BUILD_DIR DEVICE_DIR
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$1" && pwd)"
device="$2"

program="$device/Storage/Velomar"
mkdir -p "$program/MapRegions" "$device/Windows"
# The image holds a storage card ("SD"): without one the navigation host waits for a card at start.
# Its folder "tracks" receives the track of every drive (the program never makes that folder).
mkdir -p "$device/SD/tracks"
grep -qx SD "$device/.storagecards" 2>/dev/null || echo SD >> "$device/.storagecards"
# The engine's storage folder below the settings file's folder: it keeps the vehicle's recent path
# in "PositionTrace" only when that folder exists at its start.
mkdir -p "$device/Storage/Settings/Navigation/PositionTrace"
# The program starts itself again from its program folder (after settings that need a restart).
ln -sfn "$build/programs/navigator/VelomarApp" "$program/VelomarApp.exe"
ln -sfn "$build/programs/intro/IntroViewer" "$program/IntroViewer.exe"
ln -sfn "$build/programs/shell/StartShell" "$program/StartShell.exe"
# The factory settings files: the settings stores and the shell start from them when a settings
# file is missing (after a factory reset).
cp "$source_dir/data/shell/factory/Velomar_orig.reg" "$source_dir/data/shell/factory/VidirOzirur_orig.reg" "$program/"
ln -sfn "$build/platform/cabinstaller/wceload" "$device/Windows/wceload.exe"
ln -sfn "$build/platform/AudioManager" "$device/Windows/AudioManager.exe"
# The default skin (files of data/skin, drawn bitmaps, bitmap fonts) in the program folder, with
# the getting-started viewer's and the start-screen shell's skins beside it.
"$build/tools/skingen/skingen" --source "$source_dir/data/skin" --out "$program"
# The voice of every language the skin ships (a folder of data/skin/res; a language folder without
# the skin's texts would offer a language the screens cannot show): the start chime, played from
# the language's folder once the program has started, the prompter's phrase recordings spoken by
# espeak-ng, and the speech engine's notice. A language's recordings are made anew, into an empty
# folder, only when what makes them changed (the phrase list, the generators, espeak-ng), each
# language by a run of its own: the engine shapes an utterance after the ones before it.
speech_engine="$(espeak-ng --version 2>/dev/null || true)"
recorded=0
for language in "$source_dir/data/skin/res/"*/; do
  code="$(basename "$language")"
  phrases="$source_dir/data/voice/$code.tsv"
  [ -f "$phrases" ] || continue
  audio="$program/res/$code/Audio"
  made_from="$(cat "$phrases" "$source_dir/data/notices/NOTICE-espeak-ng.txt" "$build/tools/voicegen/voicegen" \
    "$build/tools/wavgen/wavgen" | sha256sum | cut -d' ' -f1) $speech_engine"
  stamp="$device/.voice-$code"
  if [ -f "$audio/StartUp.wav" ] && [ "$(cat "$stamp" 2>/dev/null)" = "$made_from" ]; then continue; fi
  if [ "$recorded" = 0 ]; then printf 'Recording the voice phrases of the languages:'; recorded=1; fi
  printf ' %s' "$code"
  rm -rf "$audio" "$stamp"
  mkdir -p "$audio"
  "$build/tools/wavgen/wavgen" --chime "$audio/StartUp.wav"
  "$build/tools/voicegen/voicegen" "$program/res" "$phrases" > /dev/null
  cp "$source_dir/data/notices/NOTICE-espeak-ng.txt" "$audio/NOTICE.txt"
  printf '%s\n' "$made_from" > "$stamp"
done
if [ "$recorded" = 1 ]; then echo; fi
map="$program/MapRegions/neubrandenburg.psf"
# The compiler's report (its figures and the house numbers it could not place) goes to a file of the
# device root, outside the program folder that is packed for installing: on the terminal those
# lines read like warnings about the preparation, which they are not.
if [ ! -s "$map" ] || [ "$source_dir/data/neubrandenburg-2016.osm.bz2" -nt "$map" ]; then
  echo "Compiling the map of Neubrandenburg"
  "$build/tools/mapc/mapc" "$source_dir/data/neubrandenburg-2016.osm.bz2" -o "$map" > "$device/map-report.txt"
  echo "The map is ready; the compiler's figures are in $device/map-report.txt"
fi
# The licence notices beside the data they cover (the DejaVu fonts' licence comes with the skin).
cp "$source_dir/data/notices/NOTICE-OpenStreetMap.txt" "$program/MapRegions/NOTICE.txt"
mkdir -p "$program/TTS"
cp "$source_dir/data/notices/NOTICE-espeak-ng.txt" "$program/TTS/NOTICE.txt"
# The speech library's lingware files in the program's "TTS" folder.
mkdir -p "$program/TTS"
cp "$source_dir/voice/svoxdll/lingware/"*.pil "$program/TTS/"

# A line of the device's model, unless the image sets that name itself. The list of libraries of
# an image prepared before the device carried all of them (the speech library alone) is replaced.
device_line() {
  if [ "$1" = libraries ] && grep -qx 'libraries = svoxdll.dll' "$device/.device" 2>/dev/null; then
    sed -i '/^libraries = svoxdll.dll$/d' "$device/.device"
  fi
  grep -q "^$1 *=" "$device/.device" 2>/dev/null || echo "$1 = $2" >> "$device/.device"
}
# The platform the device reports: one whose devices give their HAL device id (nothing else of the
# programs depends on 11), so that the start screen's device information shows the device's id.
device_line "extended platform" 11
# The outside libraries: speech, the RDS-TMC receiver, the radio interface layer, the phone, the
# map add-on.
device_line libraries "svoxdll.dll,gpstmc.dll,ril.dll,phone.dll,dstcom02.dll"
# The FM receiver on COM1 (the program's default port) plays its scenario; its two messages lie on
# the first two locations of the map's TMC table. A scenario the user edited is kept; one that this
# preparation wrote (its checksum is in the stamp) follows the template and the map. An image
# prepared before the stamp holds the scenario whose messages never came through: it is replaced.
device_line "gpstmc port" 1
device_line "gpstmc scenario" tmc.scn
# A map compiled before it had its listing has no codes: the scenario then names 1 and 2.
codes=($(awk -F'\t' '$1 ~ /^[0-9]+$/ { print $1 }' "$map.tmc.txt" 2>/dev/null | head -n 2 || true))
scenario="$(sed -e "s/@FIRST@/${codes[0]:-1}/" -e "s/@SECOND@/${codes[1]:-2}/" "$source_dir/data/device/tmc.scn.in")"
scenario_stamp="$device/.tmc-scn"
checksum() { sha256sum | cut -d' ' -f1; }
if [ ! -f "$device/tmc.scn" ] ||
  { [ -f "$scenario_stamp" ] && [ "$(checksum < "$device/tmc.scn")" = "$(cat "$scenario_stamp")" ]; } ||
  { [ ! -f "$scenario_stamp" ] &&
    [ "$(grep -v '^#' "$device/tmc.scn")" = "$(printf '%s\n' "$scenario" | grep -v '^#' | sed 's/ dur=7 kind=2/ kind=0/')" ]; }; then
  printf '%s\n' "$scenario" > "$device/tmc.scn"
  checksum < "$device/tmc.scn" > "$scenario_stamp"
fi
# The phone module's answers; the network's data connection (dial-up over the phone module).
device_line "ril script" ril.txt
[ -f "$device/ril.txt" ] || cp "$source_dir/data/device/ril.txt" "$device/ril.txt"
"$build/tools/deviceconnection/deviceconnection" "$device" "*99***1#"
