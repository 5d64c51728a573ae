#!/usr/bin/env bash
# Takes a picture of every window and dialog of both programs, to be looked at after a change to a
# window. Each program is started in a fresh temporary program folder under its own X server
# (Xvfb) with a window manager (openbox), so frames, placement and fonts are those a user sees; a
# simulated terminal (R8, with punches, users, messages and compare photos) answers Polldesk.
#
#   tools/screenshots.sh [--no-wm] [--db CONNECTION] [OUTDIR] [BUILDDIR]
#
# --no-wm leaves the window manager out: the pictures then hold the windows' own areas only, which
# tells what a window draws from what the window manager draws around it (openbox puts a handle with
# two resize grips under every resizable window, a strip that looks cut off).
#
# --db names the shared database both programs open, as DBConnection does in RotaCheck.dat (for
# example a PostgreSQL server: Provider=PostgreSQL;Host=…;Database=…;User ID=…); without it each
# program makes a database file of its own.
#
# OUTDIR (default /tmp/tally-screens) gets polldesk/ and rotaworks/ with one PNG per window; keep
# it outside the source tree. BUILDDIR (default build) holds bin/polldesk_screens,
# bin/rotaworks_screens and bin/termsim (cmake --build BUILDDIR).
# Needs the Debian packages xvfb and openbox (the tests do not): apt-get install xvfb openbox
set -euo pipefail
wm=openbox
connection=
while [ $# -gt 0 ]; do
  case "$1" in
    --no-wm) wm=; shift ;;
    --db) connection="$2"; shift 2 ;;
    *) break ;;
  esac
done
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${1:-/tmp/tally-screens}")"
bin="$(realpath "${2:-$root/build}")/bin"
for tool in Xvfb openbox; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: apt-get install xvfb openbox" >&2; exit 1; }
done

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
if [ -n "$wm" ]; then
  openbox --config-file /dev/null >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
fi
export QT_QPA_PLATFORM=xcb LANG=C.UTF-8

rm -rf "$out/polldesk" "$out/rotaworks"
mkdir -p "$out" "$work/polldesk" "$work/rotaworks"
if [ -n "$connection" ]; then
  for program in polldesk rotaworks; do
    printf '[SYSCONTROL]\r\nDBConnection=%s\r\n' "$connection" >"$work/$program/RotaCheck.dat"
  done
fi

"$bin/termsim" --tcp 5010 --bind 127.0.0.2 --model R8 --records 30 --users 5 >/dev/null &
pids+=($!)
sleep 0.5
"$bin/polldesk_screens" --folder "$work/polldesk" --out "$out/polldesk" --terminal 127.0.0.2
"$bin/rotaworks_screens" --folder "$work/rotaworks" --out "$out/rotaworks"
echo "Pictures in $out"
