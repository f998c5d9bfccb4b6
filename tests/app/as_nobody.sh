#!/usr/bin/env bash
# Runs a test command as the user nobody, for the faults that file modes make and root
# ignores. Exits 77, "skipped", where that is impossible: not root, no setpriv, or a build
# folder that nobody cannot reach.
set -euo pipefail
[ "$(id -u)" -eq 0 ] && command -v setpriv > /dev/null || exit 77
as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/tmp)
"${as_nobody[@]}" test -x "$1" 2>/dev/null || exit 77
exec "${as_nobody[@]}" "$@"
