# Shared by the tmux tests: a private tmux server with an 80 x 25 pane running a clean bash in
# a temporary folder T that holds a copy of qxref, and the checks they all make.
# Usage (after `set -u`): source "$(dirname "$0")/lib/terminal.bash"; start_terminal NAME "$@"

start_terminal() {
  local name=$1
  QXREF=${2:?usage: $name.sh PATH/TO/qxref}
  command -v tmux >/dev/null || { echo "FAIL: tmux is not installed"; exit 1; }
  [ -x "$QXREF" ] || { echo "FAIL: $QXREF is not an executable"; exit 1; }
  T=$(mktemp -d "${TMPDIR:-/tmp}/qx$name.XXXXXX")
  SOCK="qxref-$name-$$"
  trap cleanup EXIT
  cp "$QXREF" "$T/qxref"
}

# The pane's shell: no profile, no history file, a known terminal type.
open_pane() {
  tm new-session -d -s qx -x 80 -y 25 -c "$T" "env -i PATH=/usr/bin:/bin HOME=$T HISTFILE= TERM=tmux-256color LANG=C.UTF-8 bash --norc --noprofile"
  PANE_PID=$(tm display-message -p -t qx '#{pane_pid}')
  # The shell is ready once it has run a command (its output is not the command as typed).
  tm send-keys -t qx 'echo qx-$((6 * 7))-ready' Enter
  wait_for "qx-42-ready" 20
  tm send-keys -t qx clear Enter
  wait_gone "qx-42-ready" 20
}

tm() { tmux -L "$SOCK" -f /dev/null "$@"; }

# The pane's shell is gone before its folder is.
cleanup() {
  local i
  tm kill-server 2>/dev/null
  for ((i = 0; i < 200; i++)); do
    [ -n "${PANE_PID:-}" ] && kill -0 "$PANE_PID" 2>/dev/null || break
    sleep 0.05
  done
  rm -rf "$T"
}

fail() {
  echo "FAIL: $*"
  echo "--- pane ---"
  tm capture-pane -t qx -p 2>/dev/null
  exit 1
}

# Waits until the pane shows TEXT (fixed string), at most SECONDS.
wait_for() {
  local text=$1 seconds=${2:-20} i
  for ((i = 0; i < seconds * 20; i++)); do
    tm capture-pane -t qx -p | grep -qF -- "$text" && return 0
    sleep 0.05
  done
  fail "\"$text\" did not appear within ${seconds}s"
}

# Waits until the pane no longer shows TEXT, at most SECONDS.
wait_gone() {
  local text=$1 seconds=${2:-20} i
  for ((i = 0; i < seconds * 20; i++)); do
    tm capture-pane -t qx -p | grep -qF -- "$text" || return 0
    sleep 0.05
  done
  fail "\"$text\" still shown after ${seconds}s"
}

wait_file() {
  local file=$1 seconds=${2:-20} i
  for ((i = 0; i < seconds * 10; i++)); do
    [ -s "$file" ] && return 0
    sleep 0.1
  done
  fail "$file was not written within ${seconds}s"
}

# The terminal is back to normal: main screen, visible cursor, canonical mode with echo.
check_restored() {
  local what=$1
  [ "$(tm display-message -p -t qx '#{alternate_on}')" = 0 ] || fail "$what: still on the alternate screen"
  [ "$(tm display-message -p -t qx '#{cursor_flag}')" = 1 ] || fail "$what: cursor left hidden"
  rm -f "$T/stty"
  tm send-keys -t qx "stty -a > $T/stty" Enter
  wait_file "$T/stty" 5
  grep -qE '(^| )icanon( |$)' "$T/stty" || fail "$what: terminal left without line mode"
  grep -qE '(^| )echo( |$)' "$T/stty" || fail "$what: terminal left without echo"
  tm send-keys -t qx "clear" Enter
}
