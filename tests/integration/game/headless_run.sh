#!/bin/sh
# lumbrook --headless --run-for 20 against lumbrook-server on an ephemeral port: the game must
# log in a new guest through the scripted taps, reach the hub and print the start-up log lines.
# usage: headless_run.sh GAME SERVER WORKDIR
set -eu
game=$1
server=$2
work=$3
. "$(dirname "$0")/server.sh"

HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
  "$game" --headless --run-for 20 --seed 7 --log-level debug --server "127.0.0.1:$port" \
  --tap login_btn@3.5 --tap login_btn@8 >"$work/game.log" 2>&1

fail=0
for line in "连接成功" "游客注册成功" "initServerEnd" "加载时间"; do
  if ! grep -q "$line" "$work/game.log"; then
    echo "missing log line: $line"
    fail=1
  fi
done
if [ "$fail" -ne 0 ]; then
  cat "$work/game.log"
  exit 1
fi
echo "hub reached on port $port"
