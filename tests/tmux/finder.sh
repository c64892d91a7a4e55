#!/usr/bin/env bash
# Runs qxref on a real terminal (tmux, 80 x 25) without a source name: the file finder
# starts, a file is picked with the arrow keys (the highlight, black on white, is checked
# on the terminal after every move), the confirmation is answered and the run completes.
# Usage: bash finder.sh PATH/TO/qxref
set -u

QXREF=${1:?usage: finder.sh PATH/TO/qxref}
command -v tmux >/dev/null || { echo "FAIL: tmux is not installed"; exit 1; }
[ -x "$QXREF" ] || { echo "FAIL: $QXREF is not an executable"; exit 1; }

T=$(mktemp -d "${TMPDIR:-/tmp}/qxtmux.XXXXXX")
SOCK="qxref-finder-$$"
tm() { tmux -L "$SOCK" -f /dev/null "$@"; }
cleanup() {
  tm kill-server 2>/dev/null
  rm -rf "$T"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- pane ---"
  tm capture-pane -t qx -p 2>/dev/null
  exit 1
}

# Waits until the pane shows TEXT (fixed string), at most SECONDS.
wait_for() {
  local text=$1 seconds=${2:-20} i
  for ((i = 0; i < seconds * 10; i++)); do
    tm capture-pane -t qx -p | grep -qF -- "$text" && return 0
    sleep 0.1
  done
  fail "\"$text\" did not appear within ${seconds}s"
}

wait_file() {
  local file=$1 seconds=${2:-20} i
  for ((i = 0; i < seconds * 10; i++)); do
    [ -s "$file" ] && return 0
    sleep 0.1
  done
  fail "$file was not written within ${seconds}s"
}

# The text drawn black on white (the finder's highlight), from the pane with its colours.
highlighted() {
  tm capture-pane -t qx -p -e |
    sed -nE 's/.*(\x1b\[30m\x1b\[47m|\x1b\[30;47m)([^\x1b]*).*/\2/p'
}

# Waits until the highlight stands on CELL (the 17 characters of a listing cell).
wait_highlight() {
  local cell=$1 i
  for ((i = 0; i < 50; i++)); do
    [ "$(highlighted)" = "$cell" ] && return 0
    sleep 0.1
  done
  fail "the highlight is on \"$(highlighted)\", not on \"$cell\""
}

# The listing: A-D.TXT on row 2, the directory WORK on row 3; WORK holds ".", "..",
# OLD.BAK and prog.bas, which is the one picked. The drive is mapped so the listing
# holds only these; the printer file and the setup file land in $T.
mkdir -p "$T/src/work"
cp "$QXREF" "$T/qxref"
for f in A B C D; do : >"$T/src/$f.TXT"; done
: >"$T/src/work/old.bak"
printf '10 PRINT "picked"\r\n20 GOTO 10\r\n' >"$T/src/work/prog.bas"

tm new-session -d -s qx -x 80 -y 25 -c "$T" "env -i PATH=/usr/bin:/bin HOME=$T HISTFILE= TERM=tmux-256color LANG=C.UTF-8 bash --norc --noprofile"
sleep 0.3

tm send-keys -t qx "./qxref --drive W=$T/src; echo \$? > $T/status" Enter
wait_for "Quorvex Program" 10
wait_for "Enter Base Drive Letter  a-z ?" 20
tm send-keys -t qx w
wait_for "WORK        <DIR>" 10
wait_highlight "A       .TXT     "
tm send-keys -t qx Right
wait_highlight "B       .TXT     "
# Below B is an empty cell: the highlight goes back to row 2, column 1.
tm send-keys -t qx Down
wait_highlight "A       .TXT     "
tm send-keys -t qx Down
wait_highlight "WORK        <DIR>"
tm send-keys -t qx Enter
wait_for "OLD     .BAK" 10
wait_highlight "        .   <DIR>"
# Left from column 1 goes to column 55 of the row.
tm send-keys -t qx Left
wait_highlight "PROG    .BAS     "
tm send-keys -t qx Enter
wait_for "is this correct ? y/n ?" 10
tm capture-pane -t qx -p | grep -qxF 'W:\WORK\PROG.BAS' || fail "the chosen path is not shown in capitals"
tm send-keys -t qx y Enter
wait_for "Program Setup Screen" 10
tm send-keys -t qx Enter
wait_for "TO CONTINUE" 20
tm send-keys -t qx Enter
wait_for "erase work file" 30
tm send-keys -t qx n Enter
wait_file "$T/status" 20
[ "$(cat "$T/status")" = 0 ] || fail "the run ended with status $(cat "$T/status")"
[ -s "$T/lpt1.prn" ] || fail "nothing was printed to lpt1.prn"
grep -qF 'W:\WORK\PROG.BAS' "$T/lpt1.prn" || fail "the printed headers do not name W:\\WORK\\PROG.BAS"
[ -e "$T/src/work/PROG.\$\$4" ] || fail "the work file is not beside the chosen source"

echo "tmux finder: all passed"
