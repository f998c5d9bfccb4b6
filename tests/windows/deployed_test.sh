#!/usr/bin/env bash
# The deployed korvex.exe, pressed under wine on the virtual display with nothing of the host
# arranged for it: a fresh wine prefix, the program copied to drive C: and started from there,
# its export in C:\home\tivro\Downloads. What it saves and prints must be the Linux program's
# bytes (tests/data), on the example export and on one of accented, CJK and non-BMP cells.
# usage: deployed_test.sh DEPLOYED_FOLDER TEST_DATA HOLD_FILE_EXE
set -euo pipefail
deployed=$1
data=$2
holder=$3
source "$(dirname "$0")/wine_window.sh"

# The application manifest that Windows reads at start.
resources=$(mktemp)
x86_64-w64-mingw32-objcopy -O binary --only-section=.rsrc "$deployed/bin/korvex.exe" "$resources"
manifest=$(tr -d '\0' < "$resources")
rm -f "$resources"
for declared in 'supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"' PerMonitorV2 \
                '<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true' asInvoker; do
  [[ "$manifest" == *"$declared"* ]] || fail "korvex.exe's manifest lacks $declared"
done
echo "korvex.exe declares Windows 10 and 11, per-monitor DPI awareness, long paths, no elevation"

# The licences of what ships beside it: Qt's LGPL-3 (on the GPL-3) and where its source comes
# from, the GCC runtime library exception, winpthreads.
licences=$deployed/licenses
grep -q 'GNU LESSER GENERAL PUBLIC LICENSE' "$licences/LGPL-3.txt" || fail "no LGPL-3"
grep -q 'GNU GENERAL PUBLIC LICENSE' "$licences/GPL-3.txt" || fail "no GPL-3"
grep -q "Debian's source package of qtbase, qt6-base " "$licences/Qt-source.txt" || fail "no Qt source"
grep -q 'GCC RUNTIME LIBRARY EXCEPTION' "$licences/GCC-runtime.txt" || fail "no GCC exception"
grep -q 'winpthreads' "$licences/MinGW-w64-winpthreads.txt" || fail "no winpthreads licence"
echo "licences: $(ls "$licences" | tr '\n' ' ')"

fresh_prefix
cp -r "$deployed" "$WINEPREFIX/drive_c/korvex"
cp "$holder" "$WINEPREFIX/drive_c/korvex/bin/"  # beside the runtime DLLs it needs
downloads=$WINEPREFIX/drive_c/home/tivro/Downloads
input=$downloads/QEL_2021-07-29_20-13-17.tsv
output=$downloads/QEL_2021-07-29_20-13-17-covid-scherm-converted.tsv
mkdir -p "$downloads"
out=$work/stdout
err=$work/stderr

# Started from another drive (Z:, wine's view of the host), as from a terminal there: korvex
# still looks on the system drive.
start_korvex 'C:\korvex\bin\korvex.exe' "$out" "$err" "$work"

# No export yet: one line on standard error, with the path as Windows writes it; the window stays.
press
wait_for 60 grep -q '^korvex: ' "$err" || fail "no error line for a missing export"
expected='korvex: cannot open file "C:\home\tivro\Downloads\QEL_2021-07-29_20-13-17.tsv": '
line=$(grep '^korvex: ' "$err")
[ "$(grep -c '^korvex: ' "$err")" -eq 1 ] && [[ "$line" == "$expected"* ]] \
  || fail "error line: $line"
kill -0 "$korvex_pid" || fail "korvex.exe ended after a failed press"
echo "missing export: $line"

# pressed TIMES NAME: presses TIMES times in quick succession on the export NAME of the test
# data, then checks the output and the TIMES reports printed since, byte for byte.
pressed() {
  local times=$1 name=$2
  cp "$data/$name.tsv" "$input"
  rm -f "$output"
  local before
  before=$(stat -c %s "$out")
  for ((i = 0; i < times; i++)); do press; done
  { printf '\n'; cat "$data/$name-report.txt"; printf '\n'; } > "$work/report"
  local want=$(($(stat -c %s "$work/report") * times))
  wait_for 60 bash -c "[ -f '$output' ] && [ \$(stat -c %s '$out') -ge $((before + want)) ]" \
    || fail "$name: no output or report within 60 s"
  cmp "$output" "$data/$name-converted.tsv" || fail "$name: the output differs from Linux's"
  for ((i = 0; i < times; i++)); do cat "$work/report"; done > "$work/reports"
  tail -c +$((before + 1)) "$out" | cmp - "$work/reports" || fail "$name: the report differs from Linux's"
  echo "$name: $times press(es), output $(stat -c %s "$output") bytes and report $want bytes as on Linux"
}
pressed 1 export
pressed 1 wide-export
pressed 2 export

# A link at the output path (wine shows a unix link as the file it names): the file it names is
# replaced and the link kept, as on Linux.
named=$downloads/kept-output.tsv
rm -f "$output"
echo "the earlier output" > "$named"
ln -s kept-output.tsv "$output"
press
wait_for 60 cmp -s "$named" "$data/export-converted.tsv" \
  || fail "the file that a link at the output path names was not replaced"
[ -L "$output" ] || fail "the link at the output path was replaced by a file"
rm "$output"
mv "$named" "$output"
echo "a link at the output path: the file it names replaced, the link kept"
[ "$(grep -c '^korvex: ' "$err")" -eq 1 ] || fail "unexpected error lines: $(cat "$err")"

close_korvex
echo "closing the window ended korvex.exe with status 0"

# A save cut short: korvex.exe killed while it writes the output of a large export leaves no
# temporary file beside it (the system removes it), and the earlier output whole.
earlier=$work/earlier
cp "$output" "$earlier"
{ cat "$data/export.tsv"
  awk 'BEGIN { for (i = 0; i < 2000000; i++) print "Centrum\tAmsterdam\tKoopmans (hangend)\t\t\t4\t" }'
} > "$input"
start_korvex 'C:\korvex\bin\korvex.exe' /dev/null "$err"
press
saving() { ls "$downloads" | grep -q 'converted.tsv.korvex-'; }
wait_for 120 saving || fail "no save of the large export seen"
kill -9 "$korvex_pid"
wait "$korvex_pid" 2>/dev/null || true
"$wineserver" -w
! saving || fail "a temporary file stays beside the output: $(ls "$downloads")"
cmp "$output" "$earlier" || fail "the earlier output changed"
echo "killed during a save: no temporary file left, the earlier output whole"


# Ctrl+C during a save (wine passes a SIGINT on as one) ends korvex as the window's close does:
# the save finishes, and korvex ends as interrupted (STATUS_CONTROL_C_EXIT, 0xC000013A, whose
# low byte wine gives as the status).
interrupted=$((0xC000013A & 0xFF))
rm -f "$output"
start_korvex 'C:\korvex\bin\korvex.exe' /dev/null "$err"
press
wait_for 120 saving || fail "no save of the large export seen"
kill -INT "$korvex_pid"
status=0
wait "$korvex_pid" || status=$?
[ "$status" -eq "$interrupted" ] || fail "Ctrl+C ended korvex.exe with status $status"
! saving || fail "a temporary file stays beside the output after Ctrl+C"
[ "$(stat -c %s "$output")" -eq 130000561 ] || fail "Ctrl+C cut the save short"
echo "Ctrl+C during a save: the save finished, status $status"

# A later Ctrl+C, over a second after the first (one within a second is the same interrupt, as
# a console's close and a logoff come together), ends korvex at once: the save is cut short,
# the earlier output stays whole, and the system removes the temporary file. The export is 16
# times larger (2 GB), so that its save, on every core, surely outlasts the moment between
# the two (one of 780 MB was saved within it on 15 cores).
{ cat "$data/export.tsv"
  awk 'BEGIN { for (i = 0; i < 32000000; i++) print "Centrum\tAmsterdam\tKoopmans (hangend)\t\t\t4\t" }'
} > "$input"
echo "the earlier output" > "$output"
cp "$output" "$earlier"
start_korvex 'C:\korvex\bin\korvex.exe' /dev/null "$err"
press
wait_for 120 saving || fail "no save of the large export seen"
kill -INT "$korvex_pid"
sleep 1.2  # a later interrupt, not one of the first's
saving || fail "the save ended within 1.2 s of the first Ctrl+C: a larger export is needed"
kill -INT "$korvex_pid"
status=0
wait "$korvex_pid" || status=$?
"$wineserver" -w
[ "$status" -eq "$interrupted" ] || fail "a second Ctrl+C ended korvex.exe with status $status"
! saving || fail "a temporary file stays beside the output after a second Ctrl+C"
cmp "$output" "$earlier" || fail "the earlier output changed after a second Ctrl+C"
echo "a second Ctrl+C: ended at once, the earlier output whole, no temporary file"

# Killed while the save waits for an output that another program holds (a spreadsheet): the
# temporary file is unmarked for deletion only for each rename call, so none stays.
cp "$output" "$earlier"
cp "$data/export.tsv" "$input"
start_korvex 'C:\korvex\bin\korvex.exe' /dev/null "$err"
"$wine" 'C:\korvex\bin\hold_file.exe' \
  'C:\home\tivro\Downloads\QEL_2021-07-29_20-13-17-covid-scherm-converted.tsv' 8000 \
  > "$work/held" 2>/dev/null < /dev/null &
holder_pid=$!
wait_for 30 grep -q held "$work/held" || fail "nothing held the output"
press
wait_for 60 saving || fail "no save of the export seen"
sleep 1  # the save tries to replace the held output meanwhile
kill -9 "$korvex_pid"
wait "$korvex_pid" 2>/dev/null || true
wait "$holder_pid" || fail "the holder failed"
"$wineserver" -w
! saving || fail "a temporary file stays after a kill while the output was held: $(ls "$downloads")"
cmp "$output" "$earlier" || fail "the earlier output changed"
echo "killed while the output was held: no temporary file left, the earlier output whole"

# A table that waits behind a console nobody reads holds no name: another program may rename a
# newer export over the input, or delete it and make it anew, as a browser or a sync client
# does. Standard output is a FIFO that is not read until then; each table whose export is gone
# ends with one line once it is read.
fifo=$work/console
mkfifo "$fifo"
# start_behind_fifo: korvex.exe with its standard output on the FIFO, which this script holds
# open and does not read (fd 7), pressed once on a large export until its output is saved.
start_behind_fifo() {
  exec 7<>"$fifo"
  { cat "$data/export.tsv"
    awk 'BEGIN { for (i = 0; i < 20000; i++) print "Centrum\tAmsterdam\tKoopmans (hangend)\t\t\t4\t" }'
  } > "$input"
  rm -f "$output"
  start_korvex 'C:\korvex\bin\korvex.exe' "$fifo" "$err"
  press
  wait_for 60 bash -c "[ -f '$output' ]" || fail "no output of the large export"
}
start_behind_fifo
press
sleep 1  # the second table waits behind the first, which waits for the console's reader
newer='C:\home\tivro\Downloads\newer.tsv'
windows_input='C:\home\tivro\Downloads\QEL_2021-07-29_20-13-17.tsv'
cp "$data/export.tsv" "$downloads/newer.tsv"
"$wine" cmd /c move /y "$newer" "$windows_input" > "$work/moved" 2>&1 < /dev/null \
  || fail "a newer export could not be renamed over the input: $(cat "$work/moved")"
cmp -s "$input" "$data/export.tsv" || fail "the rename over the input did not take"
"$wine" cmd /c del "$windows_input" > "$work/deleted" 2>&1 < /dev/null || true
[ ! -e "$input" ] || fail "the input could not be deleted: $(cat "$work/deleted")"
cp "$data/wide-export.tsv" "$downloads/newer.tsv"
"$wine" cmd /c copy /y "$newer" "$windows_input" > "$work/copied" 2>&1 < /dev/null \
  || fail "the input could not be made anew: $(cat "$work/copied")"
cmp -s "$input" "$data/wide-export.tsv" || fail "the input made anew is not the newer export"
echo "while tables wait: a newer export renamed over the input, then the input deleted and made anew"
cat "$fifo" > "$work/printed" &
reader_pid=$!
exec 7<&-
changed='korvex: cannot print the report: the file changed while it was read'
wait_for 60 grep -q "^$changed" "$err" || fail "no line for the tables whose export is gone: $(cat "$err")"
close_korvex
kill "$reader_pid" 2>/dev/null || true  # wine's server may keep the FIFO open a while
echo "tables printed: $(stat -c %s "$work/printed") bytes; $(grep -c "^$changed" "$err") line(s): $changed"

# Ctrl+C while a table is blocked in its write to a console that nobody reads: korvex ends as
# interrupted. (Windows cancels the write, and korvex says which table it did not print; wine
# cannot cancel a write to a FIFO, so korvex ends 3 s after the interrupt, without the line.)
start_behind_fifo
sleep 1  # the table fills the FIFO and waits in its write
kill -INT "$korvex_pid"
wait_for 20 bash -c "! kill -0 $korvex_pid 2>/dev/null" \
  || fail "Ctrl+C did not end korvex.exe while its console was blocked"
status=0
wait "$korvex_pid" || status=$?
exec 7<&-
[ "$status" -eq "$interrupted" ] || fail "Ctrl+C with a blocked console ended korvex.exe with status $status"
[ -s "$output" ] || fail "no output after Ctrl+C with a blocked console"
echo "Ctrl+C with the console blocked: ended, status $status"
