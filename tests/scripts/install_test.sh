#!/usr/bin/env bash
# The install rule: `cmake --install` into a fresh prefix gives bin/qxref, which runs, and
# share/man/man1/qxref.1, which man renders without a warning and which names every option
# of --help.
# Usage: bash install_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
fail() { echo "install: $*" >&2; exit 1; }
[ -x "$prefix/bin/qxref" ] || fail "no bin/qxref"
"$prefix/bin/qxref" --version | grep -q '^qxref ' || fail "bin/qxref --version"
page=$prefix/share/man/man1/qxref.1
[ -f "$page" ] || fail "no share/man/man1/qxref.1"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man warns: $warnings"
text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null)
for section in SYNOPSIS OPTIONS "EXIT STATUS" FILES EXAMPLES; do
  grep -q "^$section" <<<"$text" || fail "no $section section"
done
# Every option --help lists is in the page (the hyphens man renders as U+2010 are taken back).
plain=$(sed 's/\xe2\x80\x90/-/g' <<<"$text")
for option in $("$prefix/bin/qxref" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  grep -q -- "$option" <<<"$plain" || fail "the man page lacks $option"
done
echo "install: ok"
