#!/usr/bin/env bash
# Runs a test command in a private mount namespace with two tiny file systems: an empty one
# for the test to fill up (KORVEX_TEST_SMALL_FS) and a read-only one holding an earlier
# output, export-converted.tsv (KORVEX_TEST_READ_ONLY_DIR). Exits 77, "skipped", where it
# cannot make them: without root, or without mount namespaces.
set -euo pipefail
[ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null || exit 77

base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
# The mounts live only in the namespace and vanish with it; the folders are removed above.
unshare -m bash -euc '
  base=$1; shift
  mkdir "$base/small" "$base/read-only"
  mount -t tmpfs -o size=256k tmpfs "$base/small"
  mount -t tmpfs -o size=256k tmpfs "$base/read-only"
  printf "earlier output" > "$base/read-only/export-converted.tsv"
  mount -o remount,ro "$base/read-only"
  KORVEX_TEST_SMALL_FS="$base/small" KORVEX_TEST_READ_ONLY_DIR="$base/read-only" "$@"
' bash "$base" "$@"
