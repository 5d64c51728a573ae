#!/usr/bin/env bash
# Walks both programs through their real windows on a large database and times each step with a
# probe of the main loop: how long it took and the longest the window stood still (over 200 ms is
# a freeze a user notices). Each program runs in a fresh temporary program folder under its own X
# server (Xvfb, 1366x768) with a window manager (openbox); a picture is taken after each step.
#
#   bench/walk.sh [--backtrace-ms MS] [--profile PATTERN] [--only rotaworks|polldesk] [--statistics-only]
#                 [--grid-only] DATABASE [OUTDIR] [BUILDDIR]
#
# DATABASE is an SQLite file or a server setting as DBConnection keeps it
# (Provider=PostgreSQL;Host=…;Database=…;User ID=…). The walk writes to it (the first
# administrator, a weekly shift for every employee when none has one, the statistics' work tables):
# walk a copy. A file that does not exist is made by the programs, empty.
# --backtrace-ms takes the main thread's stack with gdb whenever it stands still that long (the
# stacks go to OUTDIR/<program>/backtrace-*.txt; gdb stops the process, so a step with a stack may
# show a longer gap than it has: take the figures from a walk without). --profile samples the steps
# whose names match the pattern with perf record (OUTDIR/<program>/perf-*.data, read with
# perf report -i FILE --children). --statistics-only walks Rotaworks' statistics window alone: a
# month for every employee, a sort of its punch grid, the preview of its punch list ("员工考勤记录表")
# to the last page, and the close, each with its longest freeze and the memory of the process.
# --grid-only walks the record grid of each program alone: the search of every punch, the end of its
# count, the last screen, a header sort at the end and the last screen in the new order.
# OUTDIR (default /tmp/walk) gets rotaworks/ and polldesk/ with the pictures, the exports (their
# rows are counted here and the files then removed) and the output with the table of steps.
# Needs the Debian packages xvfb and openbox: apt-get install xvfb openbox
set -euo pipefail
backtrace=0
profile=()
only=
rotaworks_flags=(--add-shift)
polldesk_flags=()
while [ $# -gt 0 ]; do
  case "$1" in
    --backtrace-ms) backtrace="$2"; shift 2 ;;
    --profile) profile=(--profile "$2"); shift 2 ;;
    --only) only="$2"; shift 2 ;;
    --statistics-only) only=rotaworks; rotaworks_flags+=(--statistics-only); shift ;;
    --grid-only) rotaworks_flags+=(--grid-only); polldesk_flags+=(--grid-only); shift ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || { sed -n '2,25p' "$0" >&2; exit 2; }
root="$(cd "$(dirname "$0")/.." && pwd)"
database="$1"
out="$(realpath -m "${2:-/tmp/walk}")"
bin="$(realpath "${3:-$root/build}")/bin"
for tool in Xvfb openbox; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: apt-get install xvfb openbox" >&2; exit 1; }
done
case "$database" in
  *Provider=*) connection="$database" ;;
  *) connection="Provider=SQLite;Data Source=$(realpath -m "$database")" ;;
esac

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# The rows in an exported file: the lines of a text file, the rows of every sheet of a workbook.
count_rows() {
  local file="$1"
  [ -f "$file" ] || return 0
  case "$file" in
    *.xlsx)
      python3 - "$file" <<'EOF'
import re, sys, zipfile
book = zipfile.ZipFile(sys.argv[1])
sheets = [n for n in book.namelist() if re.fullmatch(r"xl/worksheets/sheet\d+\.xml", n)]
rows = 0
for name in sheets:
    with book.open(name) as sheet:
        tail = b""
        while chunk := sheet.read(1 << 22):
            data = tail + chunk
            rows += data.count(b"<row ")
            tail = data[-4:]
print(f"{sys.argv[1]}: {rows} rows in {len(sheets)} sheets (headers included)")
EOF
      ;;
    *) echo "$file: $(wc -l <"$file") lines" ;;
  esac
  rm -f "$file"
}

walk() {
  local program="$1"
  shift
  local display=:$((200 + RANDOM % 100))
  while [ -e "/tmp/.X11-unix/X${display#:}" ]; do display=:$((200 + RANDOM % 100)); done
  Xvfb "$display" -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
  local xvfb=$!
  pids+=("$xvfb")
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
  DISPLAY=$display openbox --config-file /dev/null >/dev/null 2>&1 &
  local wm=$!
  pids+=("$wm")
  sleep 1
  rm -rf "${out:?}/$program"
  mkdir -p "$out/$program" "$work/$program"
  printf '[SYSCONTROL]\r\nDBConnection=%s\r\n' "$connection" >"$work/$program/RotaCheck.dat"
  local rc=0
  DISPLAY=$display QT_QPA_PLATFORM=xcb LANG=C.UTF-8 "$bin/${program}_walk" --folder "$work/$program" \
    --out "$out/$program" --backtrace-ms "$backtrace" "${profile[@]}" "$@" 2>&1 | tee "$out/$program/walk.log" || rc=$?
  for file in "$out/$program"/exports/*; do count_rows "$file"; done | tee -a "$out/$program/walk.log"
  kill "$wm" "$xvfb" 2>/dev/null || true
  return $rc
}

[ "$only" = polldesk ] || walk rotaworks "${rotaworks_flags[@]}"
[ "$only" = rotaworks ] || walk polldesk "${polldesk_flags[@]}"
echo "Output, pictures and stacks in $out"
