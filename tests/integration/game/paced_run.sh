#!/bin/sh
# lumbrook --headless without --run-for, at the default log level, against lumbrook-server: for
# 20 s of wall time the game logs a guest in through the scripted taps and reaches the hub. The
# run is paced to real time, so at most 3 heartbeats reach the server (one is due every 30 s
# of quiet; a free-running loop would send hundreds); no debug line is printed; Ctrl-C ends the
# run with its closing line. 20 s, not 10: a sanitizer build on a loaded machine needed more than
# 10 s to log in and finish loading the hub's sheets.
# usage: paced_run.sh GAME SERVER WORKDIR
set -eu
game=$1
server=$2
work=$3
server_args="--log-level debug"
. "$(dirname "$0")/server.sh"

status=0
HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
  timeout -s INT 20 "$game" --headless --seed 7 --server "127.0.0.1:$port" \
  --tap login_btn@3.5 --tap login_btn@6 >"$work/game.log" 2>&1 || status=$?

fail=0
# timeout's own status when it had to send the signal; the game then exits 0.
[ "$status" -eq 124 ] || { echo "the game ended by itself (status $status) before 20 s"; fail=1; }
beats=$(grep -c "message 101 " "$work/server.log" || true)
[ "$beats" -le 3 ] || { echo "$beats heartbeats in 20 s"; fail=1; }
grep -q "加载时间" "$work/game.log" || { echo "the hub was not reached"; fail=1; }
if grep -q "\[DEBUG\]" "$work/game.log"; then
  echo "debug lines at the default level:"; grep "\[DEBUG\]" "$work/game.log" | head -n 5; fail=1
fi
tail -n 1 "$work/game.log" | grep -q "run ended in the hub, player 1, stage 1" \
  || { echo "no closing line"; fail=1; }
if [ "$fail" -ne 0 ]; then
  cat "$work/game.log"
  exit 1
fi
echo "$beats heartbeats in 20 s; $(tail -n 1 "$work/game.log")"
