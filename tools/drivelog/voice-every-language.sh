#!/usr/bin/env bash
# Announces the car drive in every language of the default device image, from the image's own
# voice files: the recordings in each language's res\<code>\Audio\ and, for a language whose
# prompter speaks, the speech lingware of the image's TTS folder. Prints drivelog's summary line
# of each language (announcements, how many spoken, silent, fallbacks) and fails when a language
# has no voice files, an announcement stays silent or one falls back.
#   tools/drivelog/voice-every-language.sh [BUILD_DIR [DEVICE_DIR [OUT_DIR]]]
# The image is prepared first (scripts/prepare-device-image.sh) when DEVICE_DIR holds none.
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$source_dir/build}"
device="${2:-$build/device}"
out="${3:-$build/voice-every-language}"
program="$device/Storage/Velomar"
[ -x "$program/VelomarApp.exe" ] || "$source_dir/scripts/prepare-device-image.sh" "$build" "$device"
mkdir -p "$out"
failed=0
for folder in "$program"/res/*/; do
  code="$(basename "$folder")"
  [ -f "$folder/VMTexts.skn" ] || continue
  if [ ! -d "$folder/Audio" ]; then
    echo "voice $code: no voice files in the image"
    failed=1
    continue
  fi
  # The languages whose prompter speaks when the device has their speech voice.
  speech=()
  case "$code" in
    de) locale=de-DE ;; gb) locale=en-GB ;; us) locale=en-US ;; fr) locale=fr-FR ;;
    it) locale=it-IT ;; es) locale=es-ES ;; nl) locale=nl-NL ;; *) locale= ;;
  esac
  if [ -n "$locale" ] && [ -f "$program/TTS/svox$locale.pil" ]; then speech=(--speech --lingware "$program/TTS"); fi
  if ! "$build/tools/drivelog/drivelog" "$program/MapRegions/neubrandenburg.psf" --voice "$code" "${speech[@]}" \
      --phrases "$program/res" --out "$out" > "$out/$code.stdout" 2> "$out/$code.stderr"; then
    echo "voice $code: drivelog failed: $(tail -n 1 "$out/$code.stderr")"
    failed=1
    continue
  fi
  line="$(grep '^voice ' "$out/$code.stdout" || echo "voice $code: no summary")"
  echo "$line"
  case "$line" in
    *" 0 silent, 0 fallback "*) ;;
    *) failed=1 ;;
  esac
done
exit "$failed"
