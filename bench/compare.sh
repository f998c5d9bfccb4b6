#!/usr/bin/env bash
# Times one whole korvex run (read, convert, safe save, report to /dev/null) against
# `cat IN > OUT` and against the same conversion in mawk, the fastest awk, in the C locale and
# after a UTF-8 check of the input (iconv), as korvex checks it; runs alternate, warm cache.
# Two floors are timed for comparison: a copy that also syncs the file to disk, as the safe
# save does (`cat; sync`, the durable copy), and the same through one 4 MiB buffer, as korvex
# reads (`dd bs=4M; sync`). mawk's output is synced too. Minor page faults and system time are
# shown beside wall time, and korvex's slowest run against its fastest.
# Then both convert an export with wide, mostly non-ASCII cells, a tenth of the rows, whose
# report is several times the export.
# Usage: bench/compare.sh [ROWS [COLUMNS [RUNS]]]   (default 1000000 40 5)
# Needs the release build: cmake --preset release && cmake --build --preset release
set -euo pipefail

rows=${1:-1000000}
columns=${2:-40}
runs=${3:-5}
here=$(cd "$(dirname "$0")" && pwd)
bin=${KORVEX_BENCH_BIN:-$here/../build/release/bench}
work=${KORVEX_BENCH_DIR:-/tmp/korvex-bench}
mkdir -p "$work"
for tool in "$bin/korvex_bench_run" "$bin/korvex_bench_generate" /usr/bin/time /usr/bin/mawk \
            /usr/bin/iconv; do
  [ -x "$tool" ] || { echo "compare.sh: $tool is missing (see the usage line)" >&2; exit 1; }
done

# make_input ROWS COLUMNS [wide]: prints the path of a synthetic export of that size, made once.
make_input() {
  local file="$work/export-$1x$2${3:+-$3}.tsv"
  [ -s "$file" ] || "$bin/korvex_bench_generate" "$1" "$2" 1 ${3:-} > "$file"
  echo "$file"
}

# awk_convert INPUT: the conversion in mawk, after a UTF-8 check, to standard output.
awk_convert() {
  iconv -f UTF-8 -t UTF-8 "$1" > /dev/null && LC_ALL=C mawk -f "$here/convert.awk" "$1" "$1"
}
export -f awk_convert
export here

# measure NAME COMMAND...: runs it once, appends "seconds kilobytes minor-faults system-seconds"
# to $work/NAME.times.
# Every run starts with nothing left to write back.
measure() {
  local name=$1; shift
  /usr/bin/time -f '%e %M %R %S' -o "$work/time.out" "$@" > /dev/null 2> "$work/$name.err" \
    || { echo "compare.sh: $name failed:" >&2; cat "$work/$name.err" >&2; exit 1; }
  cat "$work/time.out" >> "$work/$name.times"
  sync  # untimed: the next run does not share the disk with this one's write-back
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
column_of() { awk -v c="$1" '{ print $c }' "$work/$2.times"; }

input=$(make_input "$rows" "$columns")
small=$(make_input $((rows / 10)) "$columns")
wide=$(make_input $((rows / 10)) "$columns" wide)
size_kb=$(( $(stat -c %s "$input") / 1024 ))
rm -f "$work"/*.times
cat "$input" "$small" "$wide" > /dev/null  # warm the page cache
sync

# Memory a process frees is cheap to hand out again for a moment only; on a virtual machine
# that returns free memory to its host, fresh memory costs far more later. So the smaller run
# comes first: run after the larger, it would find the larger run's memory still warm, and
# the two would not be timed alike.
for _ in $(seq "$runs"); do
  measure cat sh -c 'cat "$1" > "$2"' sh "$input" "$work/out-cat.tsv"
  measure synced sh -c 'cat "$1" > "$2" && sync -d "$2"' sh "$input" "$work/out-synced.tsv"
  measure dd sh -c 'dd if="$1" of="$2" bs=4M status=none && sync -d "$2"' sh "$input" \
    "$work/out-dd.tsv"
  measure korvex-tenth "$bin/korvex_bench_run" "$small" "$work/out-small.tsv"
  measure korvex "$bin/korvex_bench_run" "$input" "$work/out-korvex.tsv"
  measure awk bash -c 'awk_convert "$1" > "$2" && sync -d "$2"' bash "$input" "$work/out-awk.tsv"
  measure korvex-wide "$bin/korvex_bench_run" "$wide" "$work/out-wide.tsv"
  measure awk-wide bash -c 'awk_convert "$1"' bash "$wide"
done
# awk-wide writes to standard output, which measure discards: write it once more for the check.
awk_convert "$wide" > "$work/out-awk-wide.tsv"
cmp -s "$work/out-awk.tsv" "$work/out-korvex.tsv" && cmp -s "$work/out-awk-wide.tsv" "$work/out-wide.tsv" \
  || { echo "compare.sh: awk and korvex outputs differ" >&2; exit 1; }
"$bin/korvex_bench_run" "$wide" "$work/out-wide.tsv" > "$work/report-wide.txt" 2> /dev/null

cat_s=$(column_of 1 cat | median)
synced_s=$(column_of 1 synced | median)
dd_s=$(column_of 1 dd | median)
korvex_s=$(column_of 1 korvex | median)
tenth_s=$(column_of 1 korvex-tenth | median)
awk_s=$(column_of 1 awk | median)
korvex_kb=$(column_of 2 korvex | median)
wide_s=$(column_of 1 korvex-wide | median)
awk_wide_s=$(column_of 1 awk-wide | median)
wide_kb=$(( $(stat -c %s "$wide") / 1024 ))
report_kb=$(( $(stat -c %s "$work/report-wide.txt") / 1024 ))

# row NAME LABEL: the medians of a measured command: wall time, peak memory, minor faults,
# system time.
row() {
  printf '%-30s %7s s %6s MiB %8s faults %6s s sys\n' "$2" "$(column_of 1 "$1" | median)" \
    "$(( $(column_of 2 "$1" | median) / 1024 ))" "$(column_of 3 "$1" | median)" \
    "$(column_of 4 "$1" | median)"
}
echo "input: $rows rows x $columns columns, $((size_kb / 1024)) MiB; $(nproc) cores; median of $runs runs"
row cat "cat IN > OUT"
row synced "cat, then sync -d OUT"
row dd "dd bs=4M, then sync -d OUT"
row korvex "korvex (report to /dev/null)"
row korvex-tenth "korvex, a tenth of the rows"
row awk "mawk conversion, synced (no report)"
slowest_s=$(column_of 1 korvex | sort -n | tail -1)
fastest_s=$(column_of 1 korvex | sort -n | head -1)
awk -v c="$cat_s" -v y="$synced_s" -v d="$dd_s" -v k="$korvex_s" -v a="$awk_s" -v t="$tenth_s" -v m="$korvex_kb" -v s="$size_kb" -v hi="$slowest_s" -v lo="$fastest_s" 'BEGIN {
  printf "korvex / cat:           %6.2f\n", k / c
  printf "korvex / synced cat:    %6.2f\n", k / y
  printf "korvex / synced dd 4M:  %6.2f\n", k / d
  printf "korvex slowest/fastest: %6.2f\n", hi / lo
  printf "mawk / korvex:          %6.2f\n", a / k
  printf "korvex peak memory:     %6.1f MiB (%.3f of the input)\n", m / 1024, m / s
  printf "10x rows / time ratio:  %6.2f  (%s s for a tenth of the rows)\n", k / t, t
}'
echo "wide cells: $((rows / 10)) rows x $columns columns, $((wide_kb / 1024)) MiB; report $((report_kb / 1024)) MiB"
row korvex-wide "korvex"
row awk-wide "mawk conversion (no report)"
awk -v k="$wide_s" -v a="$awk_wide_s" -v r="$report_kb" -v s="$wide_kb" 'BEGIN {
  printf "report / export:        %6.2f\n", r / s
  printf "mawk / korvex:          %6.2f\n", a / k
}'
echo "outputs of mawk and korvex: identical"
