# Helpers for the tests of the Windows program under wine, sourced by them: start korvex.exe on
# the virtual display, press its Run button, close its window. They need DISPLAY, WINEPREFIX
# and xdotool.

title="KORVEX - patch QEL export covidscherm"
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine.sh"

fail() { echo "FAIL: $*" >&2; exit 1; }

# fresh_prefix: a wine prefix of its own in a new folder, $work, as a Windows machine without
# Qt: the program finds Qt and the MinGW runtime beside itself only (no WINEPATH). Removed,
# with its wine server, at exit.
fresh_prefix() {
  work=$(mktemp -d)
  export WINEPREFIX=$work/prefix
  unset WINEPATH QT_PLUGIN_PATH
  trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$work"' EXIT
  "$wine" wineboot < /dev/null > /dev/null 2>&1
}

# shortcuts: korvex's shortcuts anywhere on drive C:, a path under it per line.
shortcuts() { find "$WINEPREFIX/drive_c" -iname 'korvex*.lnk' | sed "s|$WINEPREFIX/drive_c/||"; }

# wait_for SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds; fails after SECONDS.
wait_for() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}

# start_korvex EXE OUT ERR [FOLDER]: starts EXE in FOLDER (drive C: by default), with its
# standard output and error in OUT and ERR; waits for its window and sets korvex_pid and
# korvex_window. Wherever it starts, its fixed paths name C:\home\tivro\Downloads.
start_korvex() {
  (cd "${4:-$WINEPREFIX/drive_c}" && exec "$wine" "$1" > "$2" 2> "$3" < /dev/null) &
  korvex_pid=$!
  korvex_window=""
  find_window() { korvex_window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -1); [ -n "$korvex_window" ]; }
  wait_for 60 find_window || fail "no window titled \"$title\" within 60 s; korvex.exe \
$(kill -0 "$korvex_pid" 2>/dev/null && echo runs || echo ended); windows shown: \
$(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' ';'); its \
standard error: $(tail -c 500 "$3" 2>/dev/null)"
}

# press: presses Run as a user at the keyboard would: Tab to the button, then Space.
press() {
  xdotool windowfocus --sync "$korvex_window" 2>/dev/null || true
  xdotool key --window "$korvex_window" Tab space
}

# close_korvex: closes the window (Alt+F4) and checks that the program then ends, with status 0.
close_korvex() {
  xdotool key --window "$korvex_window" alt+F4
  local status=0
  wait_for 20 bash -c "! kill -0 $korvex_pid 2>/dev/null" || fail "korvex.exe still runs 20 s after its window was closed"
  wait "$korvex_pid" || status=$?
  [ "$status" -eq 0 ] || fail "korvex.exe ended with status $status"
}

# press_installed EXE DATA: starts the installed EXE (a Windows path) on the fixture of the test
# data DATA, presses Run once, checks that it saves and prints as on Linux, and closes it.
press_installed() {
  local downloads=$WINEPREFIX/drive_c/home/tivro/Downloads
  local output=$downloads/QEL_2021-07-29_20-13-17-covid-scherm-converted.tsv
  mkdir -p "$downloads"
  cp "$2/export.tsv" "$downloads/QEL_2021-07-29_20-13-17.tsv"
  start_korvex "$1" "$work/stdout" "$work/stderr"
  press
  wait_for 60 test -f "$output" || fail "the installed program saved nothing"
  cmp "$output" "$2/export-converted.tsv" || fail "the installed program's output differs"
  { printf '\n'; cat "$2/export-report.txt"; printf '\n'; } > "$work/report"
  wait_for 30 cmp -s "$work/stdout" "$work/report" || fail "the installed program's report differs"
  close_korvex
  echo "the installed program saved and printed one press as on Linux"
}
