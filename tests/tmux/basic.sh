#!/usr/bin/env bash
# Runs qxref on a real terminal (tmux, 80 x 25): the banner, the setup screen, the pass with
# its progress row and the closing question; then Control-C and SIGTERM during a run. After
# each run the terminal must be as it was: main screen, cursor shown, line mode and echo.
# Usage: bash basic.sh PATH/TO/qxref
set -u

source "$(dirname "$0")/lib/terminal.bash"
start_terminal basic "$@"
cat >"$T/PROG.BAS" <<'EOF'
10 REM a small program
20 INPUT "name"; N$
30 GOSUB 100
$INCLUDE "SUB.INC"
40 PRINT "hello "; N$
50 END
100 FOR I% = 1 TO 3: PRINT I%: NEXT I%
110 RETURN
EOF
printf '200 SUB Greet\r\n210 END SUB\r\n' >"$T/SUB.INC"

open_pane

# 1. A whole run.
tm send-keys -t qx "./qxref /n=PROG.BAS; echo \$? > $T/status1" Enter
wait_for "Quorvex Program" 10
wait_for "Version 2.16" 2
wait_for "Program Setup Screen" 20
tm send-keys -t qx Enter
wait_for "TO CONTINUE" 20
tm send-keys -t qx Enter
# The include question stops the pass midway, with its progress rows on the screen.
wait_for "crossref all \$INCLUDE files" 30
tm capture-pane -t qx -p | grep -qF "TESTING LINE #  4" || fail "no line-progress row during the pass"
tm capture-pane -t qx -p | grep -qF "PROG.BAS" || fail "the source name is not shown during the pass"
tm send-keys -t qx "y" Enter
wait_for "erase work file" 30
tm send-keys -t qx "n" Enter
wait_file "$T/status1" 20
[ "$(cat "$T/status1")" = 0 ] || fail "the run ended with status $(cat "$T/status1")"
[ -s "$T/lpt1.prn" ] || fail "nothing was printed to lpt1.prn"
[ -e "$T/PROG.\$\$4" ] || fail "the work file was erased although the answer was n"
check_restored "normal end"

# 2. Control-C ends the run with status 130.
tm send-keys -t qx "./qxref /n=PROG.BAS; echo \$? > $T/status2" Enter
wait_for "Quorvex Program" 10
tm send-keys -t qx C-c
wait_file "$T/status2" 20
[ "$(cat "$T/status2")" = 130 ] || fail "Control-C gave status $(cat "$T/status2")"
check_restored "Control-C"

# 3. SIGTERM: the terminal is given back, status 128 + 15.
tm send-keys -t qx "sh -c 'echo \$\$ > $T/pid; exec ./qxref /n=PROG.BAS'; echo \$? > $T/status3" Enter
wait_for "Quorvex Program" 10
wait_file "$T/pid" 5
kill -TERM "$(cat "$T/pid")"
wait_file "$T/status3" 20
[ "$(cat "$T/status3")" = 143 ] || fail "SIGTERM gave status $(cat "$T/status3")"
check_restored "SIGTERM"

echo "tmux basic: all passed"
