#!/bin/sh
# lumbrook --headless against lumbrook-server, a new guest: the tutorial's first row is shown;
# with a tap on the skip button in its first run, the skip lands on the first row that cannot be
# skipped. usage: tutorial_run.sh GAME SERVER WORKDIR
set -eu
game=$1
server=$2
work=$3
. "$(dirname "$0")/server.sh"

run() {
  HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
    "$game" --headless --run-for 20 --seed 7 --server "127.0.0.1:$port" \
    --tap login_btn@3.5 --tap login_btn@8 "$@" >"$work/game.log" 2>&1
}
expect() {
  grep -q "$1" "$work/game.log" || { echo "missing log line: $1"; cat "$work/game.log"; exit 1; }
}
refuse() {
  ! grep -q "$1" "$work/game.log" || { echo "unexpected log line: $1"; cat "$work/game.log"; exit 1; }
}

run
expect "guide row 1001"
refuse "guide skip to"
echo "a new guest sees: $(grep -o 'guide row [0-9]*' "$work/game.log" | head -n 1)"

# A second new guest, who taps skip once the button shows.
rm -rf -- "$work/data" "$work/config"
run --tap skipGuideBt@10+
expect "guide skip to 1005"
refuse "guide row 1002"
expect "guide row 1005"
echo "skipped: $(grep -o 'guide skip to [0-9a-z]*' "$work/game.log" | head -n 1)"
