#!/usr/bin/env bash
# A tour with a stop-over in the navigator's window, as a person would make and drive it: powers a
# new device image on with ./run.sh (the audio manager running as ./run.sh starts it) on a virtual
# X server, taps "Navigation", the agreement's Next and "no tour", then F1, Address, NEUBRANDENBURG,
# HEGERING 1, Next and Calculate, and the map from the main menu. A tap on the route ahead opens the
# items under it, whose "Stop-over" puts the road into the tour; the map menu's "Change tour" (Go
# to, look around, the menu's first button, the Route tab) opens the tour plan list, where the
# stop-over's row goes Down and Up again and Start (calculate) routes the tour. A second stop-over,
# tapped further along the route, is deleted in the list the same way. The route list then shows
# both legs; the car drives to the stop-over, stands there and drives on to the destination; the
# map's remaining distance is read every second; the navigator's Quit ends the run.
#   scripts/window-tour.sh [OUT]        (OUT, default build/window-tour: the log, the pictures,
#                                        the readings)
# Runs itself under xvfb-run when no X display is set (scripts/window-lib.sh). It takes the build's
# time plus some 10 minutes: the drive runs on the real clock.
#
# Each step prints "window-tour: STEP: ok" or "FAILED"; the exit code counts the failures: a
# screen that does not show what it should, a remaining distance on the map above the tour's
# length, a stop not announced once, a tour plan left after the arrival.
set -uo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/window-lib.sh
source scripts/window-lib.sh
window_setup "${1:-build/window-tour}"
rm -f "$out"/*.png

build_drivemaker || exit "$failures"
start="53.5600,13.2613"
roughly="53.53355,13.31753"

guidance="$out/guidance.txt"
notices="$out/notices.txt"
for f in "$guidance" "$notices"; do : > "$f"; done
looks=200
{
  echo "await $go [start] 900"
  echo "idle"
  echo "clock $ready"
  echo "await $go [stand] 900"
  echo "drive $scripts/standing.nmea"
  echo "clock $ready"
  script_looks "$looks"
  echo "await $go [drive] 900"
  echo "notices $notices"
  echo "drive $scripts/drive.nmea"
  for ((s = 0; s < 1800; s++)); do
    echo "wait 1000"
    echo "guidance $guidance"
    if [ $((s % 30)) = 15 ]; then echo "shot $out/drive-$s.png"; fi
  done
} > "$scripts/VelomarApp.1.script"
ready_before_looks=2
look_seconds=300

# The place on the map ($1, a picture of the map at 480 x 272) to tap for a road of the route (its
# light fill): `ahead` of the car, 60 to 110 pixels from it, or `further` on, 120 to 200 pixels
# from it. Prints "X Y".
map_place() {
  python3 - "$1" "$2" <<'EOF'
import math, struct, sys, zlib
data = open(sys.argv[1], "rb").read()
pos, chunks, width, height, kind = 8, b"", 0, 0, 2
while pos < len(data):
    size, tag = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + size]
    if tag == b"IHDR":
        width, height, depth, kind = struct.unpack(">IIBB", body[:10])
    elif tag == b"IDAT":
        chunks += body
    pos += 12 + size
raw = zlib.decompress(chunks)
bpp = 4 if kind == 6 else 3
stride = width * bpp
rows, prev, at = [], bytearray(stride), 0
for _ in range(height):
    f, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
    at += 1 + stride
    for i in range(stride):
        a = line[i - bpp] if i >= bpp else 0
        b, c = prev[i], prev[i - bpp] if i >= bpp else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line)
    prev = line
px = lambda x, y: tuple(rows[y][x * bpp:x * bpp + 3])
route = lambda p: p[0] < 90 and p[1] > 170 and p[2] > 170
car = lambda p: p[0] > 170 and p[1] < 60 and p[2] < 60
area = [(x, y) for y in range(30, 160) for x in range(20, 380)]
cars = [(x, y) for x, y in area if car(px(x, y))]
cx = sum(x for x, _ in cars) / max(len(cars), 1) if cars else 240
cy = sum(y for _, y in cars) / max(len(cars), 1) if cars else 120
routes = [(x, y) for x, y in area if route(px(x, y))]
if sys.argv[2] == "ahead":
    picks = [(x, y) for x, y in routes if 60 <= math.hypot(x - cx, y - cy) <= 110 and y < cy]
else:
    picks = [(x, y) for x, y in routes if 120 <= math.hypot(x - cx, y - cy) <= 200]
if not picks:
    sys.exit(1)
x, y = picks[len(picks) // 2]
print(x, y)
EOF
}

# The places of the image's tour plan, a line each: "LATITUDE,LONGITUDE".
plan_places() {
  sed -n 's/.*<Latitude value="\([^"]*\)".*/\1/p' "$1" > "$scripts/lat.txt"
  sed -n 's/.*<Longitude value="\([^"]*\)".*/\1/p' "$1" | paste -d, "$scripts/lat.txt" -
}

make_drive() {
  "$drivemaker" "$root/Storage/Velomar/MapRegions/neubrandenburg.psf" --from "$1" --to "$2" --seed 7 \
    --stand "$3" --out "$4" >> "$log" 2>&1
}

power_on --scripts "$scripts"
check "the start screen opens" within 1800 shown StartShell
tap StartShell 80 140
if within 300 shown VelomarApp && within 60 gone StartShell; then
  step "Navigation opens the navigator" ok
else
  step "Navigation opens the navigator" FAILED
fi
echo "[start]" >> "$go"
check "the navigator settles on its first screen" within 600 answered 0
check "the car's place at the drive's beginning" make_drive "$start" "$roughly" 20 "$scripts/first.nmea"
standing "$scripts/first.nmea" "$scripts/standing.nmea"
first_start
echo "[stand]" >> "$go"
check "the car stands where the drive begins" within 300 answered 1
route_to_hegering

# The stop-over on the route ahead, from the items under a tap.
plan="$root/Storage/Settings/Navigation/tourplan.xml"
if place="$(map_place "$out/14-map.png" ahead)"; then
  step "the route ahead is found on the map at $place" ok
  # shellcheck disable=SC2086
  nav $place
  sleep 8
  look 14-items "" > /dev/null
  nav 300 146  # Stop-over
  sleep 2
  check "the stop-over goes into the tour plan" grep -q '<Mode value="2"/>' "$plan"
else
  step "the route ahead is found on the map" FAILED
fi
look_until 15-tour-routed 180 "RemainingTime=" > /dev/null

# The map menu's "Change tour": the tour plan list.
change_tour() {
  nav 440 121  # Go to
  nav 240 135  # look around
  nav 84 56    # the menu's first button
  nav 301 19   # the Route tab
  nav 358 72   # Change tour
  sleep 1
}
change_tour
check "Change tour opens the tour plan list" look 16-tour-list "Delete"
nav 180 42   # the stop-over's row
nav 448 28   # Down
look 17-down "" > /dev/null
nav 180 68   # its row now
nav 388 28   # Up
look 18-up "" > /dev/null
cp "$plan" "$out/tourplan-before-calculate.xml" 2>/dev/null
nav 418 136  # Start
check "Start routes the tour again" look_until 19-tour-calculated 180 "RemainingTime="
stop_over="$(plan_places "$plan" | sed -n 2p)"
destination="$(plan_places "$plan" | tail -n 1)"
check "the plan holds the stop-over before the destination ($stop_over, then $destination)" \
  test "$(plan_places "$plan" | wc -l)" = 3

# A second stop-over further on, deleted in the list.
nav 40 244
nav 280 244
look 20-map "" > /dev/null
plan_places "$plan" > "$scripts/before.txt"
if place="$(map_place "$out/20-map.png" further)"; then
  # shellcheck disable=SC2086
  nav $place
  sleep 8
  look 21-items-beside "" > /dev/null
  nav 300 146
  sleep 2
  check "a second stop-over goes into the plan" test "$(plan_places "$plan" | wc -l)" = 4
  look_until 22-second-routed 180 "RemainingTime=" > /dev/null
  change_tour
  look 23-tour-list-two "" > /dev/null
  # The second stop-over's row: where the plan first differs from before (the rows are the
  # plan's elements, 26 pixels apart).
  row="$(plan_places "$plan" | diff - "$scripts/before.txt" | sed -n 's/^\([0-9]*\)[acd].*/\1/p' | head -n 1)"
  nav 180 $((17 + 26 * (${row:-2} - 1)))
  nav 418 82   # Delete
  look 24-deleted "" > /dev/null
  nav 418 136  # Start: the plan as the list shows it is calculated and stored
  look_until 25-calculated-again 180 "RemainingTime=" > /dev/null
  check "Delete takes the second stop-over out" test "$(plan_places "$plan" | wc -l)" = 3
else
  step "the route further on is found on the map" FAILED
fi
check "the first stop-over stays" test "$(plan_places "$plan" | sed -n 2p)" = "$stop_over"

# The route list: both legs.
key F2
nav 196 192  # Menu
nav 60 74    # Route
# The list's rows are no texts of the screen: its separator of the second leg is.
check "the route list shows both legs" look_until 26-route-list 60 "Leg 1"
nav 420 192
nav 420 192
nav 40 244
nav 280 244
skip_looks

# The drive: to the stop-over, where the car stands a little, and on to the destination.
drive_ok=0
if [ -n "$stop_over" ] && [ -n "$destination" ] &&
  make_drive "$start" "$stop_over" 20 "$scripts/leg1.nmea" &&
  make_drive "$stop_over" "$destination" 0 "$scripts/leg2.nmea"; then
  join_drives "$scripts/leg1.nmea" "$scripts/leg2.nmea" "$scripts/drive.nmea"
  drive_ok=1
fi
check "the drive through the stop-over is made" test "$drive_ok" = 1
drive_seconds=$(($(grep -c '^\$GPRMC' "$scripts/drive.nmea" 2>/dev/null || echo 0)))
echo "[drive]" >> "$go"
began=$SECONDS
while :; do
  sleep 5
  if [ "$(tail -n 10 "$guidance" | grep -c ' arrived=1')" = 10 ]; then break; fi
  if [ $((SECONDS - began)) -gt $((drive_seconds + 180)) ] || ended "$run"; then break; fi
done
check "the car arrives" grep -q ' arrived=1' "$guidance"
check "the audio manager runs" pgrep -f -- "$root/Windows/AudioManager.exe"
announced="$(grep -c ' kind=2[67] ' "$notices")"
check "the stop-over and the destination are announced once each ($announced)" test "$announced" = 2
check "the tour plan is gone after the arrival" test ! -e "$plan"
# The map's remaining distance against the drive's length.
python3 - "$guidance" "$scripts/drive.nmea" <<'EOF' | tee -a "$log"
import math, re, sys
pts = []
for l in open(sys.argv[2], encoding="ascii"):
    if l.startswith("$GPRMC"):
        f = l.split(",")
        lat = int(f[3][:2]) + float(f[3][2:]) / 60
        lon = int(f[5][:3]) + float(f[5][3:]) / 60
        pts.append((lat, lon))
length = sum(math.hypot((b[0] - a[0]) * 111320, (b[1] - a[1]) * 111320 * math.cos(math.radians(a[0])))
             for a, b in zip(pts, pts[1:]))
worst = max([int(m.group(1)) for m in (re.search(r" route-remaining=(\d+)", l) for l in open(sys.argv[1], encoding="cp1252")) if m] or [0])
print("window-tour: the drive is %.0f m long; the map showed at most %d m left" % (length, worst))
sys.exit(0 if worst <= length * 1.1 + 1000 else 1)
EOF
step "the map's remaining distance stays within the tour's length" "$([ "${PIPESTATUS[0]}" = 0 ] && echo ok || echo FAILED)"

key F5
nav 438 244
check_quit
echo "window-tour: $failures failures; the log is $log"
exit "$failures"
