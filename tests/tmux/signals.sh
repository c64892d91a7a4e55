#!/usr/bin/env bash
# Ends qxref in the middle of its first pass on a real terminal (tmux, 80 x 25): Control-C,
# SIGTERM and SIGHUP, each sent while the pass waits at the include question halfway through
# the source, so that the signal comes in the middle of the pass however loaded the machine
# is. Each time the terminal must be given back (main screen, cursor shown, line mode and
# echo), the exit status must be 130, 143 or 129, and the work file and the printer stream
# must hold exactly what the lines before the question gave, in whole records and whole lines:
# what was written before the signal is not lost, and nothing after the question was read.
# The clock is frozen: the banner's wait returns at once.
# Usage: bash signals.sh PATH/TO/qxref
set -u

source "$(dirname "$0")/lib/terminal.bash"
start_terminal signals "$@"

# Each line before the include gives the records A, B, C, and list 1 prints them as one row;
# the include line gives its metastatement record, whose cell waits in the unprinted row.
LINES_BEFORE=300000
check_outputs() {
  local what=$1
  python3 - "$T" "$LINES_BEFORE" <<'PY' || fail "$what: output lost or cut"
import sys, os
t, before = sys.argv[1], int(sys.argv[2])
work = open(os.path.join(t, "PROG.$$4"), "rb").read()
if work != b"A\r\nB\r\nC\r\n" * before + b'$INCLUDE "SUB.INC"\r\n':
    sys.exit(f"the work file ({len(work)} bytes) is not the records of the {before} lines "
             "before the include and the include's own")
stream = open(os.path.join(t, "lpt1.prn"), "rb").read()
if b"Xrf Of  [ PROG.BAS ]" not in stream or not stream.endswith(b"\r\n"):
    sys.exit(f"the printer stream ({len(stream)} bytes) is cut inside a line")
listing = stream.split(b"Xrf Of  [ PROG.BAS ]", 1)[1]
rows = listing.count(b"A" + b" " * 43 + b"B" + b" " * 43 + b"C\r\n")
if rows != before:
    sys.exit(f"{rows} rows of list 1 printed for the {before} lines before the include")
if b"End List 1" in stream:
    sys.exit("list 1 ended: the signal came after the pass")
PY
}
python3 -c "
row = b'A = B + C\n'
open('$T/PROG.BAS', 'wb').write(row * $LINES_BEFORE + b'\$INCLUDE \"SUB.INC\"\n' + row * $LINES_BEFORE)"
printf 'D = 1\n' >"$T/SUB.INC"

open_pane

# Starts a run, accepts the setup screen and the top-of-form notice, and waits for the pass.
start_pass() {
  local n=$1
  rm -f "$T/PROG.\$\$4" "$T/lpt1.prn" "$T/pid"
  tm send-keys -t qx "sh -c 'echo \$\$ > $T/pid; exec ./qxref --clock \"2026-01-02 03:04:05\" /n=PROG.BAS'; echo \$? > $T/status$n" Enter
  wait_for "Program Setup Screen" 20
  tm send-keys -t qx Enter
  wait_for "TO CONTINUE" 20
  tm send-keys -t qx Enter
  wait_for "crossref all \$INCLUDE files" 60
}

# 1. Control-C: Control-Break, status 130.
start_pass 1
tm send-keys -t qx C-c
wait_file "$T/status1" 20
[ "$(cat "$T/status1")" = 130 ] || fail "Control-C gave status $(cat "$T/status1")"
check_restored "Control-C"
check_outputs "Control-C"

# 2. SIGTERM: status 128 + 15.
start_pass 2
kill -TERM "$(cat "$T/pid")"
wait_file "$T/status2" 20
[ "$(cat "$T/status2")" = 143 ] || fail "SIGTERM gave status $(cat "$T/status2")"
check_restored "SIGTERM"
check_outputs "SIGTERM"

# 3. SIGHUP: status 128 + 1.
start_pass 3
kill -HUP "$(cat "$T/pid")"
wait_file "$T/status3" 20
[ "$(cat "$T/status3")" = 129 ] || fail "SIGHUP gave status $(cat "$T/status3")"
check_restored "SIGHUP"
check_outputs "SIGHUP"

echo "tmux signals: all passed"
