#!/usr/bin/env bash
# Checks a built .deb as a distribution would: lintian, and the desktop entry and AppStream
# metainfo inside it. Fails on any error; lintian's warnings are shown (it finds none now, so
# the package carries no overrides).
set -euo pipefail
deb=$1
lintian --allow-root --fail-on error --display-info "$deb"

files=$(mktemp -d)
trap 'rm -rf "$files"' EXIT
dpkg-deb -x "$deb" "$files"
desktop-file-validate "$files"/usr/share/applications/korvex.desktop
appstreamcli validate --no-net "$files"/usr/share/metainfo/*.metainfo.xml
echo "package check: lintian, desktop-file-validate and appstreamcli found no error in $deb"
