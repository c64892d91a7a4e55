#!/usr/bin/env bash
# The host on a real terminal (tmux, 80 x 25), with the real clock: Control-C ends the run at
# once during the banner's and the monochrome warning's timed waits (status 130, within a
# second, terminal given back); a terminal type that cannot move the cursor is refused at
# start with a message and status 1, the terminal untouched; --batch draws nothing, waits for
# nothing and leaves only its line on the screen; lpt1=- is refused while the screen is drawn.
# Usage: bash cli.sh PATH/TO/qxref
set -u

source "$(dirname "$0")/lib/terminal.bash"
start_terminal cli "$@"
printf '10 GOSUB 100\r\n100 RETURN\r\n' >"$T/PROG.BAS"

open_pane

now_ms() { date +%s%3N; }

# Waits for the status file of run N and gives its status; fails after SECONDS.
status_of() {
  local n=$1 seconds=$2 i
  for ((i = 0; i < seconds * 50; i++)); do
    [ -s "$T/status$n" ] && { cat "$T/status$n"; return 0; }
    sleep 0.02
  done
  fail "run $n did not end within ${seconds}s"
}

# Control-C while the screen shows TEXT during a timed wait: the run ends within a second.
break_during() {
  local n=$1 text=$2 options=$3
  tm send-keys -t qx "./qxref $options /n=PROG.BAS; echo \$? > $T/status$n" Enter
  wait_for "$text" 10
  local start
  start=$(now_ms)
  tm send-keys -t qx C-c
  local status
  status=$(status_of "$n" 5)
  local took=$(($(now_ms) - start))
  [ "$status" = 130 ] || fail "Control-C during \"$text\": status $status, not 130"
  ((took <= 1000)) || fail "Control-C during \"$text\": the run took ${took} ms to end"
  check_restored "Control-C during \"$text\""
}

# 1. The banner's wait of 4 s, and the monochrome warning's of 6 s.
break_during 1 "Quorvex Program" ""
break_during 2 "Monochrome Display" "--mono"

# 2. A terminal that cannot move the cursor: refused before anything is drawn.
tm send-keys -t qx "TERM=dumb ./qxref /n=PROG.BAS; echo \$? > $T/status3" Enter
[ "$(status_of 3 10)" = 1 ] || fail "TERM=dumb: status $(cat "$T/status3"), not 1"
tm capture-pane -t qx -p | grep -qF "qxref: the terminal type 'dumb' cannot move the cursor" ||
  fail "TERM=dumb: no message"
tm capture-pane -t qx -p | grep -qF "Quorvex" && fail "TERM=dumb: the banner was drawn"
check_restored "TERM=dumb"

# 3. --batch on the terminal: nothing drawn, no key read, no wait (the banner alone waits 4 s).
start=$(now_ms)
tm send-keys -t qx "./qxref --batch /n=PROG.BAS; echo \$? > $T/status4" Enter
[ "$(status_of 4 10)" = 0 ] || fail "--batch: status $(cat "$T/status4")"
took=$(($(now_ms) - start))
((took < 3000)) || fail "--batch took ${took} ms: it waited"
screen=$(tm capture-pane -t qx -p)
grep -qF "qxref: PROG.BAS: 2 lines, " <<<"$screen" || fail "--batch: no success line"
grep -qE "Quorvex|Setup|erase" <<<"$screen" && fail "--batch drew the program's screens"
[ -s "$T/lpt1.prn" ] || fail "--batch: no listing in lpt1.prn"
check_restored "--batch"

# 4. The printer on standard output while the screen is drawn there: a wrong option.
tm send-keys -t qx "./qxref --printer lpt1=- /n=PROG.BAS; echo \$? > $T/status5" Enter
[ "$(status_of 5 10)" = 64 ] || fail "lpt1=- on the terminal: status $(cat "$T/status5"), not 64"
check_restored "lpt1=- on the terminal"
echo "PASS"
