# shellcheck shell=bash
# What the window scripts (window-check.sh, window-drive.sh) share: a device image powered on by
# ./run.sh on a virtual X server, its windows found by class (StartShell, VelomarApp: both are
# titled "Velomar") and driven with xdotool as a person at the window would, and the navigator's
# script (a --scripts folder) that takes the screen's picture and texts each time the walk looks.
# Sourced from the repository's root; each step prints "NAME: STEP: ok" or "FAILED", NAME being
# the script's own, and $failures counts the failures.

me="$(basename "$0" .sh)"

# Makes OUT (the log, the pictures, the readings) and, when no X display is set, runs the script
# again under xvfb-run; then a new device image ($root), an empty log and the navigator's script
# folder with its go file (what the walk asks for), ready file (a line each time the script has
# done what was asked) and the screen's texts.
window_setup() {
  out="$(mkdir -p "$1" && cd "$1" && pwd)"
  if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 800x600x24" "$0" "$out"
  fi
  unset WAYLAND_DISPLAY
  root="$(mktemp -d)"
  trap cleanup EXIT
  log="$out/run.log"
  : > "$log"
  failures=0
  scripts="$root/.$me"
  mkdir -p "$scripts"
  go="$scripts/go.txt"
  ready="$scripts/ready.txt"
  texts="$out/texts.txt"
  : > "$go"
  : > "$ready"
  : > "$texts"
  asked=0
}
cleanup() {
  if [ -n "${run:-}" ] && ! ended "$run"; then kill "$run"; wait "$run" 2>/dev/null; fi
  rm -rf "$root"
}

step() { echo "$me: $1: $2"; if [ "$2" != ok ]; then failures=$((failures + 1)); fi; }
check() { if "${@:2}"; then step "$1" ok; else step "$1" FAILED; fi; }
window() { xdotool search --class "$1" 2>/dev/null | head -n 1; }
# Waits up to $1 seconds until the command in the remaining words succeeds.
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
nav() { tap VelomarApp "$1" "$2"; sleep 0.3; }
key() { xdotool mousemove --window "$(window VelomarApp)" 240 2 key "$1"; sleep 0.3; }

# Powers the device image on: ./run.sh with the options given, in the background ($run), its
# output in the log.
power_on() {
  ./run.sh --root "$root" "$@" >>"$log" 2>&1 &
  run=$!
}

# The navigator's Quit (tapped just before) ends it and with it ./run.sh.
check_quit() {
  if within 20 gone VelomarApp && within 10 ended "$run"; then
    wait "$run"
    step "the navigator's Quit ends it and run.sh (code $?)" ok
  else
    step "the navigator's Quit ends it and run.sh" FAILED
  fi
}

# The script's lines for $1 looks, each when the walk asks for it ("[N]" in the go file): the
# screen's picture and texts, and a line in the ready file.
script_looks() {
  local n
  for ((n = 0; n < $1; n++)); do
    echo "await $go [$n] 900"
    echo "idle"
    echo "shot $out/look-$n.png"
    echo "screentexts $texts look-$n"
    echo "clock $ready"
  done
}
# The navigator's script has written more than $1 lines into the ready file.
answered() { [ "$(wc -l < "$ready")" -gt "$1" ]; }
# The texts of look $1.
look_texts() { sed -n "/^\[look-$1\]\$/,/^--\$/p" "$texts"; }
# Looks at the navigator's screen: its picture becomes OUT/$1.png; true when its texts hold $2.
# The script answers within $look_seconds, after $ready_before_looks lines of its own (both set by
# the script that sources this).
# shellcheck disable=SC2154
look() {
  local n=$asked
  asked=$((asked + 1))
  echo "[$n]" >> "$go"
  within "$look_seconds" answered $((n + ready_before_looks)) || return 1
  mv -f "$out/look-$n.png" "$out/$1.png" 2>/dev/null
  look_texts "$n" | grep -aqF -- "$2"
}
# The looks not taken (of $looks, which the sourcing script sets), taken at once, so that the
# script goes on past them.
# shellcheck disable=SC2154
skip_looks() {
  local n
  for ((n = asked; n < looks; n++)); do echo "[$n]"; done >> "$go"
  within 300 answered $((looks + ready_before_looks - 1))
  rm -f "$out"/look-*.png
  asked=$looks
}
# Looks until the screen's texts hold $3, at most $2 seconds (a search, a route calculation).
look_until() {
  local end=$((SECONDS + $2))
  until look "$1" "$3"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 1
  done
}

# The navigator's first-start screens: the agreement's Next, and no tour of the navigator.
first_start() {
  nav 418 191
  nav 298 135
}
# From the country screen, the Address form: the city NEUBRANDENBURG, the street $1 and the house
# number $2 typed on the screen keyboard, and Next to the address's summary.
type_address() {
  nav 83 114   # Address
  nav 290 87   # the city
  letters NEUBRANDENBURG
  nav 56 54    # the street
  letters "$1"
  nav 56 54    # the house number
  letters "$2"
  nav 336 54   # Next
}

# From the navigator's first screen, the car standing: F1, the address Hegering 1 typed and its
# summary's Calculate, then the map from the main menu (its picture OUT/14-map.png).
route_to_hegering() {
  key F1
  check "F1 shows the country screen" look 10-country "Points of"
  type_address HEGERING 1
  check "the address Hegering 1 reaches its summary" look_until 12-address-summary 120 'InfoText="Hegering'
  nav 48 140   # Calculate
  check "Calculate routes to Hegering 1" look_until 13-route 180 "RemainingTime="
  nav 40 244   # the main menu
  nav 280 244  # the map
  look 14-map "" > /dev/null
}

# The screen keyboard's capital letters: three rows of a German keyboard, 48 pixels a key.
letters() {
  local word="$1" i c row at
  local rows=(QWERTZUIOP ASDFGHJKL YXCVBNM)
  for ((i = 0; i < ${#word}; i++)); do
    c="${word:i:1}"
    if [[ "$c" =~ [0-9] ]]; then
      if [ "$c" = 0 ]; then nav 456 90; else nav $((24 + 48 * (c - 1))) 90; fi
      continue
    fi
    for row in 0 1 2; do
      at="${rows[row]%%"$c"*}"
      if [ "${#at}" -lt "${#rows[row]}" ]; then nav $((24 + 48 * ${#at})) $((90 + 36 * row)); fi
    done
  done
}

# NMEA drives made by the drive maker, edited for a walk: `standing IN OUT` writes the first fix of
# IN, its speed 0, once a second from 11:00 UTC on (before the drives' own time, 12:00): a standing
# car; `join FIRST SECOND OUT` writes FIRST and then SECOND with its times moved to follow FIRST's.
nmea_edit() {
  python3 - "$@" <<'EOF'
import sys
def sentence(f):
    text = ",".join(f)
    check = 0
    for c in text:
        check ^= ord(c)
    return "$%s*%02X\r\n" % (text, check)
def records(path):
    return [l.strip() for l in open(path, encoding="ascii") if l.startswith("$")]
def seconds(t):
    return int(t[0:2]) * 3600 + int(t[2:4]) * 60 + float(t[4:])
if sys.argv[1] == "standing":
    lines = records(sys.argv[2])
    def fields(prefix):
        line = next(l for l in lines if l.startswith(prefix))
        return line[1:line.index("*")].split(",")
    rmc, gga = fields("$GPRMC"), fields("$GPGGA")
    rmc[7] = "0.00"
    with open(sys.argv[3], "w", encoding="ascii", newline="") as out:
        for t in range(3600):
            rmc[1] = gga[1] = "%02d%02d%02d.00" % (11 + t // 3600, t // 60 % 60, t % 60)
            out.write(sentence(rmc) + sentence(gga))
else:
    first, second = records(sys.argv[2]), records(sys.argv[3])
    last = max(seconds(l.split(",")[1]) for l in first if l.split(",")[1])
    begin = min(seconds(l.split(",")[1]) for l in second if l.split(",")[1])
    with open(sys.argv[4], "w", encoding="ascii", newline="") as out:
        for l in first:
            out.write(l + "\r\n")
        for l in second:
            f = l[1:l.index("*")].split(",")
            s = seconds(f[1]) - begin + last + 1
            f[1] = "%02d%02d%05.2f" % (int(s // 3600), int(s // 60 % 60), s % 60)
            out.write(sentence(f))
EOF
}
standing() { nmea_edit standing "$1" "$2"; }
join_drives() { nmea_edit join "$1" "$2" "$3"; }

# Builds the drive maker, which is not among the programs ./run.sh builds, in the build folder as
# ./run.sh configured it (so that its own build after this one has nothing more to do for it), and
# sets $drivemaker. A failed build is a failed step; the caller ends with the failures.
build_drivemaker() {
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  scripts/ensure-packages.sh >>"$log" 2>&1
  if ! cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >>"$log" 2>&1 ||
    ! cmake --build build -j "${VELOMAR_JOBS:-$(nproc)}" --target drivemaker >>"$log" 2>&1; then
    step "the drive maker builds (see $log)" FAILED
    return 1
  fi
  # shellcheck disable=SC2034 # read by the scripts that source this file
  drivemaker="$PWD/build/tools/drivelog/drivemaker"
}
