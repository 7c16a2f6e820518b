#!/bin/bash
# Captures every dialog and message box of the program, each run by its own
# dialog procedure on sample records, at two font sizes, under an X server of
# its own: screenshots/<points>pt/<name>.png.
#   scripts/screenshots.sh BUILD_DIR [OUT_DIR]
set -euo pipefail
build="${1:?usage: screenshots.sh BUILD_DIR [OUT_DIR]}"
out="${2:-screenshots}"
preview="$build/app/kerv_preview"
[ -x "$preview" ] || { echo "screenshots: $preview is not built" >&2; exit 1; }

work="$(mktemp -d)"
trap 'stop_xvfb; rm -rf "$work"' EXIT
# shellcheck source=scripts/xvfb-lib.sh
. "$(dirname "$0")/xvfb-lib.sh"
start_xvfb

failed=0
for points in 8 12; do
  mkdir -p "$out/${points}pt"
  for name in $("$preview" --list); do
    if ! KERV_UI_FONT_SIZE=$points "$preview" "$name" "$out/${points}pt/$name.png"; then
      echo "screenshots: $name at $points points failed" >&2
      failed=1
    fi
  done
done
echo "screenshots: written to $out/8pt and $out/12pt"
exit $failed
