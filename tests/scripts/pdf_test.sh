#!/usr/bin/env bash
# The README's PDF of a listing: --batch with a printer command that makes one (paps, then
# ghostscript's ps2pdf), fed the UTF-8 stream. The PDF must exist with one page per form feed
# of the same run's stream in a file. Skipped (77) where the two tools are not installed.
# Usage: bash pdf_test.sh PATH/TO/qxref SOURCE_DIR
set -euo pipefail
qxref=$1 src=$2
command -v paps >/dev/null && command -v ps2pdf >/dev/null || { echo "paps or ps2pdf missing"; exit 77; }
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
cp "$src/examples/DEMO.BAS" "$src/examples/DEMOSUB.INC" "$T"
cd "$T"
common=(--batch --quiet --clock "2026-01-02 03:04:05" --length 66 --printer-encoding utf8)
"$qxref" "${common[@]}" --printer 'lpt1=|paps --font="Monospace 8" | ps2pdf - listing.pdf' /n=DEMO.BAS
"$qxref" "${common[@]}" /n=DEMO.BAS
[ "$(head -c 5 listing.pdf)" = "%PDF-" ] || { echo "listing.pdf is no PDF"; exit 1; }
pages=$(grep -ac '/Type */Page[^s]' listing.pdf || true)
feeds=$(tr -cd '\f' <lpt1.prn | wc -c)
# The stream begins with a page eject; each form feed after it starts a page.
[ "$pages" -ge 1 ] && [ "$pages" -ge "$feeds" ] ||
  { echo "listing.pdf has $pages pages for $feeds form feeds"; exit 1; }
echo "pdf: $pages pages"
