#!/usr/bin/env bash
# Powers the device on in its window on a virtual X server and drives it with xdotool, as a person
# at the window would: "Navigation" on the start screen opens the navigator's first-start screen
# while the shell ends; the navigator is walked through by taps and keys (below); its "Quit" ends
# the navigator and with it ./run.sh; a second power-on, the start screen's "Factory settings" and
# "Yes" reboot the device and the start screen comes back; its "Exit" ends the run. Each step prints
# "ok" or "FAILED"; the exit code counts the failures.
#   scripts/window-check.sh [OUT]     (OUT: the log, the pictures of the walk and, with
#                                      ImageMagick's import, screenshots of the X screen)
# Runs itself under xvfb-run when no X display is set. The taps are the 480x272 screens' buttons.
# The programs' windows are found by class (StartShell, VelomarApp): both are titled "Velomar"
# (scripts/window-lib.sh, shared with window-drive.sh).
#
# The walk through the navigator: a POI by name (F1, Points of interest, By name, Name, S-H-E-L-L
# on the screen keyboard, OK, Next) to its summary and route; an address (Marktplatz 1 in
# Neubrandenburg) routed, after which the destination tab, F1 and the main menu's "Enter a
# destination" each show the country screen again; the map's Back; the guidance menu's Cancel
# and its Info page; then four more addresses routed, the POI by name "SHELL" again, now with two
# results, Next to the Shell station's summary and its route, and an address whose summary names
# no POI. The navigator's script (a --scripts folder) stands in for the GPS receiver (a
# car standing in the town) and, each time the walk looks, takes the screen's picture (OUT/NAME.png)
# and its texts (OUT/texts.txt), which the step checks; it acts on nothing itself.
set -uo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/window-lib.sh
source scripts/window-lib.sh
window_setup "${1:-build/window-check}"
shot() { if command -v import >/dev/null; then sleep 1; import -window root "$out/$1.png"; fi; }

# The navigator's script: once asked ("[drive]" in the go file), the car stands in the town centre;
# then look after look, each when the walk asks for it ("[N]"): the screen's picture and texts, and a line in the ready
# file. Its last look is never asked for: the navigator's Quit ends it.
nmea() {
  local sentence="$1" sum=0 i code
  for ((i = 0; i < ${#sentence}; i++)); do
    printf -v code '%d' "'${sentence:i:1}"
    sum=$((sum ^ code))
  done
  printf '$%s*%02X\r\n' "$sentence" "$sum"
}
for ((t = 0; t < 1800; t++)); do
  printf -v time '%02d%02d%02d.00' $((12 + t / 3600)) $((t / 60 % 60)) $((t % 60))
  nmea "GPRMC,$time,A,5333.6000,N,01315.6780,E,0.00,0.0,010524,,,A"
  nmea "GPGGA,$time,5333.6000,N,01315.6780,E,1,08,0.9,20.0,M,40.0,M,,"
done > "$scripts/standing.nmea"
looks=400
{
  # The position manager runs once the agreement is accepted.
  echo "await $go [drive] 900"
  echo "drive $scripts/standing.nmea"
  echo "clock $ready"
  script_looks "$looks"
} > "$scripts/VelomarApp.1.script"
# The script's line for the standing car comes before the looks'.
ready_before_looks=1
look_seconds=120

# The walk through the navigator, from its first-start screen.
walk() {
  first_start
  echo "[drive]" >> "$go"
  check "the car stands in the town" within 60 answered 0
  key F1
  check "F1 shows the country screen" look 10-country "Points of"
  nav 397 114
  nav 122 114
  nav 250 89
  letters SHELL
  check "POI by name: S-H-E-L-L typed on the screen keyboard" look 11-poi-name-typed "Shell"
  nav 448 17
  check "POI by name: OK puts the name into the form" look 12-poi-by-name "Shell"
  nav 418 191
  if ! look_until 13-poi-results 60 "Calculate"; then nav 418 191; fi
  check "POI by name: Next reaches the Shell station's summary" look_until 14-poi-summary 60 "Shell"
  nav 48 140
  check "POI by name: Calculate routes to it" look_until 15-poi-route 60 "RemainingTime="
  nav 120 244
  check "the destination tab shows the country screen after a route" look 20-country-after-poi "Points of"
  type_address MARKTPLATZ 1
  check "the address Marktplatz 1 reaches its summary" look_until 21-address-summary 60 "Marktplatz 1"
  nav 48 140
  check "the address's Calculate routes to it" look_until 22-address-route 60 "RemainingTime="
  nav 120 244
  check "the destination tab shows the country screen again" look 23-country-by-tab "Points of"
  nav 40 244
  key F1
  check "F1 shows the country screen again" look 24-country-by-f1 "Points of"
  nav 40 244
  nav 120 40
  check "\"Enter a destination\" shows the country screen again" look 25-country-by-menu "Points of"
  nav 40 244
  nav 280 244
  look 30-map "" >/dev/null
  nav 421 191
  check "the map's Back leaves the map for the main menu" look 31-map-back "Enter a destination"
  nav 200 244
  nav 196 191
  check "the navigation page's Menu opens the guidance menu" look 32-guidance-menu "Stop"
  nav 420 191
  check "the guidance menu's Cancel returns to the navigation page" look 33-guidance-cancel "Guide"
  nav 196 191
  nav 180 122
  check "the guidance menu's Info shows the information page" look 34-guidance-info "Information"
  nav 40 244
  session
}

# A summary's address lines (the texts of the last look) name no POI: what a POI picked before
# left behind would show there.
names_no_poi() {
  local n=$((asked - 1))
  ! look_texts "$n" | grep -a '^InfoText=' | grep -qE 'Shell|Aral|Gesellschaft'
}

# From the country screen, the address STREET NUMBER in Neubrandenburg typed; the summary's first
# line must begin with SHOWN (the look is saved as NAME).
address() {
  local street=$1 number=$2 shown=$3 name=$4
  type_address "$street" "$number"
  check "the address $street $number reaches its summary" look_until "$name" 60 "InfoText=\"$shown"
}

# A session after the walk: four more address routes (five with Marktplatz), then the POI search
# by name "SHELL", whose two results (the Shell station and a theatre society) lead by Next to the
# station's summary and its route, and then an address whose summary names no POI.
session() {
  local entry street number shown n=40
  for entry in "MALZ 104 Malzstra" "JAHN 10 Jahnstra" "RAVENSB 20 Ravensburgstra" "GREIF 12 Greifstra"; do
    read -r street number shown <<< "$entry"
    nav 40 244
    key F1
    address "$street" "$number" "$shown" "$n-address-summary"
    nav 48 140
    check "the address $street $number is routed" look_until "$((n + 1))-address-route" 60 "RemainingTime="
    n=$((n + 2))
  done
  nav 40 244
  key F1
  check "F1 shows the country screen after five address routes" look 50-country "Points of"
  nav 397 114
  nav 122 114
  nav 250 89
  # The name keyboard holds the name searched before: its back key empties it.
  for _ in 1 2 3 4 5 6 7 8; do nav 432 198; done
  letters SHELL
  check "POI by name again: S-H-E-L-L typed on the emptied keyboard" look 51-poi-name-again 'Display="Shell"'
  nav 448 17
  nav 418 191
  check "POI by name SHELL lists the station and the theatre society" look_until 52-poi-two-results 60 "Gesellschaft"
  nav 418 191
  check "Next on the two results reaches the Shell station's summary" look_until 53-poi-summary 30 'InfoText="Shell'
  nav 48 140
  check "Calculate routes to the Shell station" look_until 54-poi-route 60 "RemainingTime="
  nav 40 244
  key F1
  address MALZ 104 Malzstra 55-address-after-poi
  check "the address's summary names no POI" names_no_poi
  nav 48 140
  check "the address after the POI is routed" look_until 56-address-after-poi-route 60 "RemainingTime="
  nav 40 244
}

# The first power-on builds and prepares the image.
power_on --scripts "$scripts"
check "the start screen opens" within 900 shown StartShell
shot 1-start-screen
tap StartShell 80 140
if within 20 shown VelomarApp && within 20 gone StartShell; then
  step "Navigation opens the navigator and the shell ends" ok
else
  step "Navigation opens the navigator and the shell ends" FAILED
fi
shot 2-navigator
ended "$run" && step "run.sh runs while the navigator does" FAILED || step "run.sh runs while the navigator does" ok
walk
nav 438 244
# The script's wait for the next look is a command of the program's own, which the end of the
# program's loop does not cut short: released, it ends and the rest of the script is dropped.
echo "[$asked]" >> "$go"
check_quit

power_on
check "the start screen opens again" within 120 shown StartShell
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
