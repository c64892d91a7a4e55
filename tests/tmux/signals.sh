#!/usr/bin/env bash
# Ends qxref in the middle of its first pass on a real terminal (tmux, 80 x 25): Control-C,
# SIGTERM and SIGHUP, each sent as soon as the line-progress row shows. Each time the
# terminal must be given back (main screen, cursor shown, line mode and echo), the exit
# status must be 130, 143 or 129, and the work file and the printer stream must hold
# whole records and whole lines: what was written before the signal is not lost, and must
# show that the pass was still going.
# Usage: bash signals.sh PATH/TO/qxref
set -u

source "$(dirname "$0")/lib/terminal.bash"
start_terminal signals "$@"

# The source gives the records A, B, C on every line; list 1 prints them three to a row.
check_outputs() {
  local what=$1
  python3 - "$T" "$SOURCE_LINES" <<'PY' || fail "$what: output lost or cut"
import sys, os
t = sys.argv[1]
work = open(os.path.join(t, "PROG.$$4"), "rb").read()
if not work or work != (b"A\r\nB\r\nC\r\n" * (len(work) // 9 + 1))[:len(work)] or not work.endswith(b"\r\n"):
    sys.exit(f"the work file ({len(work)} bytes) is not whole records A, B, C")
stream = open(os.path.join(t, "lpt1.prn"), "rb").read()
if b"Xrf Of  [ PROG.BAS ]" not in stream or not stream.endswith(b"\r\n"):
    sys.exit(f"the printer stream ({len(stream)} bytes) is cut inside a line")
rows = stream.split(b"Xrf Of  [ PROG.BAS ]", 1)[1].count(b"A" + b" " * 43 + b"B" + b" " * 43 + b"C\r\n")
# A row is printed after its three records were written, and at most one row waits unprinted.
lines = len(work) // 9
# The signal came in the middle of the pass: not every line was read, and list 1 never ended.
if lines >= int(sys.argv[2]):
    sys.exit(f"all {lines} lines were read: the signal came after the pass")
if b"End List 1" in stream:
    sys.exit("list 1 ended: the signal came after the pass")
if lines < rows:
    sys.exit(f"{rows} rows of list 1 printed but only {lines} lines in the work file")
if rows < lines - 1:
    sys.exit(f"{lines} lines in the work file but only {rows} rows of list 1 printed")
PY
}
SOURCE_LINES=3000000
python3 -c "open('$T/PROG.BAS', 'wb').write(b'A = B + C\n' * $SOURCE_LINES)"

open_pane

# Starts a run, accepts the setup screen and the top-of-form notice, and waits for the pass.
start_pass() {
  local n=$1
  rm -f "$T/PROG.\$\$4" "$T/lpt1.prn" "$T/pid"
  tm send-keys -t qx "sh -c 'echo \$\$ > $T/pid; exec ./qxref /n=PROG.BAS'; echo \$? > $T/status$n" Enter
  wait_for "Program Setup Screen" 20
  tm send-keys -t qx Enter
  wait_for "TO CONTINUE" 20
  tm send-keys -t qx Enter
  wait_for "TESTING LINE" 20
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
