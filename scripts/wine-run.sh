#!/usr/bin/env bash
# Runs a Windows executable under Wine with a private prefix and no installer dialogs.
# winemenubuilder is disabled: Wine writes no menu entries, desktop files or icons outside the prefix.
# winedbg is disabled: a program that crashes ends at once with its exit code and Wine's one-line report.
# Started, the debugger holds the crashed program in a dialog that nobody answers, and until then no other
# program of the prefix can end either: one crash would hold every test running beside it to its time-out.
#
# With QD_WINE_OWN_DESKTOP=1 the program gets an X server (Xvfb, 1280x1024, 24 bits) and a Wine server of
# its own (the prefix's name with "-desktop" added): in a parallel test run no other Wine program can take
# the keyboard focus from its windows. Both are ended with the program.
#
# A test executable (a GoogleTest program: its name ends in _tests.exe) that wrote no header line
# ("[==========] Running ...") ran no test: that is said plainly, with the executable, its exit code, the time
# it took and Wine's messages, and it never counts as a pass. When it wrote nothing at all, Wine did not start
# it (seen once: an exit after 0.1 s without a word): such a start is tried once more, as a start failure is
# not a test failure. A program that started is never run again, whatever its result. On busy processors a
# start now and then hangs in Wine's loader before the program exists (Wine's process list then holds only
# its own services): a test executable that wrote nothing within start_seconds (QD_WINE_START_SECONDS,
# 120 unless set; its first line comes at once) is ended and counts as a start that wrote nothing.
set -euo pipefail
: "${WINEPREFIX:=${QD_WINEPREFIX:-$PWD/wineprefix}}"
export WINEPREFIX
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"

# Whether the command runs a GoogleTest program's tests (a listing or the help prints no header).
runs_tests() {
  case "${1##*[/\\]}" in *_tests.exe) ;; *) return 1 ;; esac
  local arg
  for arg in "${@:2}"; do
    case "$arg" in --gtest_list_tests* | --help | -h | -\? | /\?) return 1 ;; esac
  done
}

start_seconds=${QD_WINE_START_SECONDS:-120}

# Ends a process and every process below it.
kill_tree() {
  local child
  for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do kill_tree "$child"; done
  kill -KILL "$1" 2>/dev/null || true
}

# Runs the command under Wine once, passing its output on as it comes and keeping it in the files named by
# out and err; sets status (Wine's exit code), seconds (the time it took) and hung (1 when it wrote nothing
# within start_seconds and was ended).
run_kept() {
  local start=$EPOCHREALTIME statuses watchdog
  : >"$pid_file"
  : >"$hung_file"
  # Wine's loader becomes the program: the process started here is the one to end.
  (
    for ((tenth = 0; tenth < start_seconds * 10; tenth++)); do
      sleep 0.1
      [ ! -s "$out" ] || exit 0
    done
    [ -s "$pid_file" ] || exit 0
    echo 1 >"$hung_file"
    kill_tree "$(cat "$pid_file")"
  ) </dev/null >/dev/null 2>&1 &
  watchdog=$!
  set +e
  {
    { wine "$@" 2>&1 1>&3 3>&- & echo $! >"$pid_file"; wait $!; } | tee "$err" >&2
    exit "${PIPESTATUS[0]}"
  } 3>&1 | tee "$out"
  statuses=("${PIPESTATUS[@]}")
  kill "$watchdog" 2>/dev/null
  wait "$watchdog" 2>/dev/null
  set -e
  status=${statuses[0]}
  hung=$(cat "$hung_file")
  seconds=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')
}

# Runs the command under Wine, a test executable as described above; sets status.
run_program() {
  status=0
  if ! runs_tests "$@"; then
    wine "$@" || status=$?
    return
  fi
  local attempt
  out=$(mktemp)
  err=$(mktemp)
  pid_file=$(mktemp)
  hung_file=$(mktemp)
  for attempt in 1 2; do
    run_kept "$@"
    if grep -q '^\[==========\] Running' "$out"; then break; fi
    {
      if [ -n "$hung" ]; then
        echo "wine-run.sh: Wine did not start $1: no output within $start_seconds s, the hung start was ended"
      elif [ -s "$out" ]; then
        echo "wine-run.sh: $1 ran no test: it wrote no GoogleTest header line (exit code $status after $seconds s)"
      else
        echo "wine-run.sh: Wine did not start $1: no output at all (exit code $status after $seconds s)"
      fi
      if [ -s "$err" ]; then
        echo "wine-run.sh: Wine's messages (stderr):"
        sed 's/^/    /' "$err"
      else
        echo "wine-run.sh: Wine wrote no message (stderr empty)"
      fi
    } >&2
    [ "$status" != 0 ] || status=1
    if [ -s "$out" ] || [ "$attempt" = 2 ]; then break; fi
    echo "wine-run.sh: starting $1 once more (a start failure is not a test failure)" >&2
  done
}

out=
err=
pid_file=
hung_file=
number=
xvfb=
cleanup() {
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -f "$out" "$err" "$pid_file" "$hung_file" "$number"
}
trap cleanup EXIT

if [ "${QD_WINE_OWN_DESKTOP:-}" != 1 ]; then
  runs_tests "$@" || exec wine "$@"
  run_program "$@"
  exit "$status"
fi

export WINEPREFIX="$WINEPREFIX-desktop"
mkdir -p "$(dirname "$WINEPREFIX")"
number=$(mktemp)
# The server picks a free display itself and writes its number once it accepts connections.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number" 2>/dev/null &
xvfb=$!
for _ in $(seq 1 200); do
  [ -s "$number" ] && break
  kill -0 "$xvfb" 2>/dev/null || { echo "wine-run.sh: Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
[ -s "$number" ] || { echo "wine-run.sh: Xvfb did not report a display" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$number")"
# A new prefix is made before the program starts: made while a program runs, it keeps windows from working.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wine wineboot --init >/dev/null 2>&1 || true
  wineserver -w || true
fi
run_program "$@"
# Wine's helper processes hold the display until the server of this prefix ends.
wineserver -w || true
exit "$status"
