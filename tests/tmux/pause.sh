#!/usr/bin/env bash
# Runs qxref on a real terminal (tmux, 80 x 25) and presses Esc at its questions: at the setup
# screen the pause menu opens at once and, after c, the setup screen stands again; Esc typed
# ahead of a menu that throws typed keys away still opens the pause menu; Esc typed into the
# erase question opens it once Enter is pressed, and the answer y then stands.
# Usage: bash pause.sh PATH/TO/qxref
set -u

source "$(dirname "$0")/lib/terminal.bash"
start_terminal pause "$@"
printf '10 PRINT "paused"\r\n20 GOTO 10\r\n' >"$T/PROG.BAS"

open_pane

# The pane shows TEXT now.
shows() { tm capture-pane -t qx -p | grep -qF -- "$1"; }

# Waits until TEXT is gone from the pane, at most SECONDS.
wait_gone() {
  local text=$1 seconds=${2:-10} i
  for ((i = 0; i < seconds * 20; i++)); do
    shows "$text" || return 0
    sleep 0.05
  done
  fail "\"$text\" is still shown after ${seconds}s"
}

tm send-keys -t qx "./qxref /n=PROG.BAS; echo \$? > $T/status" Enter
wait_for "Program Setup Screen" 20
tm capture-pane -t qx -p >"$T/setup.txt"

# 1. Esc at the setup screen: the menu at once, the setup screen back after c.
tm send-keys -t qx Escape
wait_for "Program Is Paused" 10
shows "Enter  s /c/ r" || fail "no pause prompt"
shows "Program Setup Screen" && fail "the setup screen shows through the pause menu"
tm send-keys -t qx c
wait_for "Program Setup Screen" 10
wait_gone "Program Is Paused"
tm capture-pane -t qx -p | diff "$T/setup.txt" - >/dev/null ||
  fail "the setup screen did not come back as it was"

# 2. "1" and Esc together: the printer menu throws typed keys away, but not the Esc.
tm send-keys -t qx 1 Escape
wait_for "Program Is Paused" 10
tm send-keys -t qx c
wait_for "WHICH PRINTER ?" 10
tm send-keys -t qx 1
wait_for "Is this the correct printer" 10
tm send-keys -t qx y
wait_for "Program Setup Screen" 10
tm send-keys -t qx Enter
wait_for "TO CONTINUE" 10
tm send-keys -t qx Enter

# 3. Esc in a typed answer: the menu once the line is entered, the answer kept.
wait_for "erase work file" 30
tm send-keys -t qx y Escape
sleep 0.3
shows "Program Is Paused" && fail "the pause menu opened before the line was entered"
tm send-keys -t qx Enter
wait_for "Program Is Paused" 10
tm send-keys -t qx c
wait_file "$T/status" 20
[ "$(cat "$T/status")" = 0 ] || fail "the run ended with status $(cat "$T/status")"
[ -e "$T/PROG.\$\$4" ] && fail "the work file was kept although the answer was y"
[ -s "$T/lpt1.prn" ] || fail "nothing was printed to lpt1.prn"
check_restored "normal end"

echo "tmux pause: all passed"
