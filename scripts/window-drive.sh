#!/usr/bin/env bash
# Drives more than 5 km in the navigator's window as a person would, and tells for each manoeuvre
# when the map named its road: powers a new device image on with ./run.sh (the audio manager
# running as ./run.sh starts it) on a virtual X server, taps "Navigation" on the start screen,
# the agreement's Next and "no tour", then F1, Address, the city NEUBRANDENBURG, the street
# HEGERING and the house number 1 on the screen keyboard, Next and Calculate, and the map from the
# main menu; then the car drives the calculated route to the end and the navigator's Quit ends
# the run.
#   scripts/window-drive.sh [OUT]       (OUT, default build/window-drive: the log, the readings,
#                                        pictures of the screens and of the drive, the table)
# Runs itself under xvfb-run when no X display is set (scripts/window-lib.sh, shared with
# window-check.sh, finds the windows and taps them). It takes the build's time (none when the
# programs are built) plus about 12 minutes: the drive runs on the real clock.
#
# The navigator's script folder (--scripts) stands in for the GPS receiver and reads, acting on
# nothing itself: the car stands where the drive begins until the route is calculated; the drive
# maker (tools/drivelog, drivemaker) then makes the NMEA drive along the route to the destination
# the navigator calculated (its "target"), on the device's own map, which the script plays into
# the navigator in real time. Every second the script appends the guidance snapshot
# (OUT/guidance.txt: route, manoeuvre-index, manoeuvre distance, next street, ...) and the map's
# boxes (OUT/map.txt: MapViewArea 44 distance, 50 next road, 56 road strip, 52 the strip's mark
# that it names the next road); every notice the guidance posts for the voice goes to
# OUT/notices.txt, and a picture every 30 s to OUT/drive-SECONDS.png. The device's sound log
# (sound.log of the image; the window has no sound card here) tells the announcements played;
# the audio manager must run during the drive.
#
# OUT/table.txt, also printed: for each manoeuvre (route and manoeuvre index, as guidance numbers
# them) the map's distance and the guidance's metres when its distance was first shown, the next
# road box and the road strip then, the distance when its road first showed, the road, and the
# first announcement with its distance and road. A manoeuvre whose first distance reading shows no
# road though a later one names it is a fault, and so is one whose road the map never names though
# the guidance or an announcement does. The exit code counts the faults: those manoeuvres and
# every step that failed (the window, the address, the route, a drive shorter than 5 km, the
# arrival, the audio manager, the announcements).
set -uo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/window-lib.sh
source scripts/window-lib.sh
window_setup "${1:-build/window-drive}"
rm -f "$out"/*.png "$out"/table.txt

build_drivemaker || exit "$failures"

# Where the car stands before it drives (in the town's north-west) and roughly where Hegering 1 is
# (the town's south-east): the first drive, made before the route, only tells where and how the car
# stands at the beginning of the route, so that the navigator calculates its route from there.
start="53.5600,13.2613"
roughly="53.53355,13.31753"
seed=7

# The navigator's script: once asked ("[start]" in the go file) a picture of the first screen when
# the navigator has settled; once asked ("[stand]") the car stands where the drive
# begins; then look after look, each when the walk asks for it ("[N]"):
# the screen's picture and texts, and a line in the ready file; the route's destination when asked
# ("[target]"), from when on the notices are logged; and once asked ("[drive]") the drive with a reading every second, longer than any
# drive lasts: the navigator's Quit ends it.
guidance="$out/guidance.txt"
map="$out/map.txt"
notices="$out/notices.txt"
target="$out/target.txt"
for f in "$guidance" "$map" "$notices" "$target"; do : > "$f"; done
looks=300
readings=2400
{
  echo "await $go [start] 900"
  echo "idle"
  echo "shot $out/01-first-screen.png"
  echo "clock $ready"
  echo "await $go [stand] 900"
  echo "drive $scripts/standing.nmea"
  echo "clock $ready"
  script_looks "$looks"
  echo "await $go [target] 900"
  echo "target $target"
  echo "notices $notices"
  echo "await $go [drive] 900"
  echo "drive $scripts/drive.nmea"
  for ((s = 0; s < readings; s++)); do
    echo "wait 1000"
    echo "guidance $guidance"
    echo "elements $map MapViewArea 44 50 56 52"
    if [ $((s % 30)) = 15 ]; then echo "shot $out/drive-$s.png"; fi
  done
} > "$scripts/VelomarApp.1.script"
# The script's lines in the ready file: one for the first screen, one for the standing car, then
# one for each look; on a busy machine a look may take minutes.
ready_before_looks=2
look_seconds=300

# The drive's seconds and metres as the drive maker tells them ("N fixes, S s, M m driven").
drive_seconds=0
drive_metres=0
make_drive() {
  local to="$1" report
  report="$("$drivemaker" "$root/Storage/Velomar/MapRegions/neubrandenburg.psf" --from "$start" --to "$to" \
    --seed "$seed" --out "$2" 2>&1)" || { echo "$report" >> "$log"; return 1; }
  echo "$report" >> "$log"
  drive_seconds="$(sed -n 's/.* fixes, \([0-9]*\) s, \([0-9]*\) m driven$/\1/p' <<< "$report")"
  drive_metres="$(sed -n 's/.* fixes, \([0-9]*\) s, \([0-9]*\) m driven$/\2/p' <<< "$report")"
  [ -n "$drive_seconds" ]
}

reading_count() { wc -l < "$guidance"; }

power_on --scripts "$scripts"
check "the start screen opens" within 1800 shown StartShell
tap StartShell 80 140
# On a busy machine the navigator may take minutes to come up: its taps wait until it has settled.
if within 300 shown VelomarApp && within 60 gone StartShell; then
  step "Navigation opens the navigator" ok
else
  step "Navigation opens the navigator" FAILED
fi
echo "[start]" >> "$go"
check "the navigator settles on its first screen" within 600 answered 0
check "the car's place at the drive's beginning" make_drive "$roughly" "$scripts/first.nmea"
standing "$scripts/first.nmea" "$scripts/standing.nmea"
first_start
echo "[stand]" >> "$go"
check "the car stands where the drive begins" within 300 answered 1
route_to_hegering
skip_looks
echo "[target]" >> "$go"
# Makes the drive along the calculated route, plays it and looks at what was heard.
drive_route() {
  check "the drive along the route is made" make_drive "$to" "$scripts/drive.nmea"
  if [ "${drive_metres:-0}" -ge 5000 ]; then
    step "the drive is $drive_metres m long, $drive_seconds s" ok
  else
    step "the drive is $drive_metres m long (at least 5000 m wanted)" FAILED
  fi
  sound_before="$( (grep -c '^run ' "$root/sound.log" 2>/dev/null) || true)"
  echo "[drive]" >> "$go"
  began=$SECONDS

  # The drive, until the arrival has been read for 20 s or, at the latest, 3 minutes after the
  # drive's last fix; the audio manager is looked for half way.
  manager_seen=0
  while :; do
    sleep 5
    elapsed=$((SECONDS - began))
    if [ "$manager_seen" = 0 ] && [ "$elapsed" -ge $((drive_seconds / 2)) ]; then
      if pgrep -f -- "$root/Windows/AudioManager.exe" > /dev/null; then manager_seen=1; else manager_seen=-1; fi
    fi
    if [ "$(tail -n 20 "$guidance" | grep -c ' arrived=1')" = 20 ]; then break; fi
    if [ "$elapsed" -gt $((drive_seconds + 180)) ] || ended "$run"; then break; fi
  done
  echo "window-drive: $(reading_count) readings in $((SECONDS - began)) s"
  [ "$manager_seen" = 1 ] && step "the audio manager runs during the drive" ok ||
    step "the audio manager runs during the drive" FAILED
  check "the car arrives" grep -q ' arrived=1' "$guidance"
  if [ -f "$root/sound.log" ]; then
    played=$(($( (grep -c '^run ' "$root/sound.log") || true) - sound_before))
    cp "$root/sound.log" "$out/sound.log"
    if [ "$played" -gt 0 ]; then
      step "$played announcements played during the drive ($(wc -l < "$notices") notices)" ok
    else
      step "announcements played during the drive ($(wc -l < "$notices") notices)" FAILED
    fi
  else
    echo "window-drive: no sound log: the announcements went to a sound card ($(wc -l < "$notices") notices)"
  fi
}

routed=0
if within 120 grep -q '^target=[0-9]' "$target"; then
  to="$(sed -n 's/^target=//p' "$target" | head -n 1)"
  step "the route's destination is $to" ok
  routed=1
else
  step "the route's destination is read (no drive without it)" FAILED
fi
if [ "$routed" = 1 ]; then drive_route; fi

# The navigator's Quit ends it and ./run.sh. Without a drive the script's wait for it is released
# once the navigator ends, as a command of the program's own is not cut short.
key F5
nav 438 244
if [ "$routed" = 0 ]; then sleep 2; echo "[drive]" >> "$go"; fi
check_quit

# The table: one row a manoeuvre, in the order the map first showed their distances. A manoeuvre
# is also a fault when the map never names a road that the guidance's next street or an
# announcement of it names. The readings are in the device's code page.
python3 - "$guidance" "$map" "$notices" "$out/table.txt" <<'EOF'
import re, sys
field = re.compile(r'([\w-]+)=("[^"]*"|\S+)')
def parse(line):
    fields = {k: v[1:-1] if v.startswith('"') else v for k, v in field.findall(line)}
    at = re.match(r'utc=\S+ (\d\d:\d\d:\d\d)', line)
    fields["time"] = at.group(1) if at else "?"
    return fields
def lines_of(path):
    return [parse(l) for l in open(path, encoding="cp1252", errors="replace")]
guidance, boxes, notices = lines_of(sys.argv[1]), lines_of(sys.argv[2]), lines_of(sys.argv[3])
shown = lambda text: text not in ("", "-")
box = lambda text: {"": "(empty)", "-": "(hidden)"}.get(text, text)
rows, order, elsewhere, known = {}, [], 0, {}
for n, (g, b) in enumerate(zip(guidance, boxes)):
    distance, road, strip = b.get("44", "-"), b.get("50", "-"), b.get("56", "-")
    # The strip names the next road with its mark (52) beside it, else the road the car is on.
    if shown(strip):
        strip += " (next)" if b.get("52", "-") != "-" else " (current)"
    following = g.get("follow") == "1" and g.get("manoeuvre-index", "-1") not in ("-1", "-")
    key = (g.get("route"), g.get("manoeuvre-index"))
    if following and shown(g.get("next-street", "")):
        known.setdefault(key, "guidance: " + g["next-street"])
    if not shown(distance):
        continue
    if not following:
        elsewhere += 1
        continue
    if key not in rows:
        rows[key] = {"first": n, "at": "%s %s" % (distance, g["time"]), "metres": g.get("manoeuvre", "-"),
                     "road": road, "strip": strip, "street": g.get("next-street", ""), "named": None}
        order.append(key)
    row = rows[key]
    if row["named"] is None and shown(road):
        row["named"] = (n, "%s %s" % (distance, g["time"]), road)
# The first announcement of each manoeuvre (stage 0 is the notice to follow the road, not one of it).
said = {}
for s in notices:
    key = (s.get("route"), s.get("manoeuvre-index"))
    if key in said or s.get("stage", "0") == "0":
        continue
    said[key] = "%s m %s" % (s.get("manoeuvre", "-"), s.get("road", "") or "(no road)")
    if s.get("road"):
        known.setdefault(key, "announced: " + s["road"])
faults = 0
form = "%-9s %-15s %-7s %-28s %-28s %-15s %-28s %-34s %s"
lines = [form % ("route/man", "distance shown", "guid. m", "next road then", "road strip then", "road from",
                 "road", "first announcement", "verdict")]
for key in order:
    row = rows[key]
    named = row["named"]
    if named is not None and named[0] == row["first"]:
        verdict = "ok"
    elif named is not None:
        verdict = "FAULT: no road at first distance"
    elif key in known:
        verdict = "FAULT: the map never names it (%s)" % known[key]
    else:
        verdict = "no road known"
    faults += verdict.startswith("FAULT")
    lines.append(form % ("%s/%s" % key, row["at"], row["metres"], box(row["road"]), box(row["strip"]),
                         named[1] if named else "-", named[2] if named else "-", said.get(key, "-"), verdict))
lines.append("%d manoeuvres shown with a distance, %d faults; %d readings, %d with a distance while not "
             "following a route" % (len(order), faults, min(len(guidance), len(boxes)), elsewhere))
text = "\n".join(lines) + "\n"
open(sys.argv[4], "w", encoding="utf-8").write(text)
print(text, end="")
sys.exit(min(faults, 100))
EOF
manoeuvre_faults=$?
failures=$((failures + manoeuvre_faults))
echo "window-drive: $failures faults ($manoeuvre_faults manoeuvres); the log is $log, the table $out/table.txt"
exit "$failures"
