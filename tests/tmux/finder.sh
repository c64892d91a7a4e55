#!/usr/bin/env bash
# Runs qxref on a real terminal (tmux, 80 x 25) without a source name: the file finder
# starts, a file is picked with the arrow keys (the highlight, black on white, is checked
# on the terminal after every move), the confirmation is answered and the run completes.
# Usage: bash finder.sh PATH/TO/qxref
set -u

source "$(dirname "$0")/lib/terminal.bash"
start_terminal finder "$@"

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
for f in A B C D; do : >"$T/src/$f.TXT"; done
: >"$T/src/work/old.bak"
printf '10 PRINT "picked"\r\n20 GOTO 10\r\n' >"$T/src/work/prog.bas"

open_pane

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
