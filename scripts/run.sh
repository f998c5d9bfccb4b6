#!/usr/bin/env bash
# Starts the korvex window, or says plainly why it cannot.
set -euo pipefail
program=$1
if [ ! -x "$program" ]; then
  echo "korvex: $program is not built" >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "korvex: no display here; start it under a virtual one with: xvfb-run -a $program" >&2
  exit 1
fi
exec "$program"
