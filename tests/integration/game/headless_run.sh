#!/bin/sh
# lumbrook --headless --run-for 20 against lumbrook-server on an ephemeral port: the game must
# log in a new guest through the scripted taps, reach the hub and print the start-up log lines.
# usage: headless_run.sh GAME SERVER WORKDIR
set -eu
game=$1
server=$2
work=$3
case "$work" in
  /?*) ;;
  *) echo "WORKDIR must be absolute" >&2; exit 2 ;;
esac
mkdir -p "$work"
# A first launch: no stored guest account, a fresh server database.
rm -f "$work/server.db" "$work/server.log" "$work/game.log"
rm -rf -- "$work/data" "$work/config"
"$server" --listen 127.0.0.1:0 --db "$work/server.db" >"$work/server.log" 2>&1 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true' EXIT
port=""
for _ in $(seq 1 100); do
  port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/server.log" | head -n 1)
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || { echo "server did not start"; cat "$work/server.log"; exit 1; }

HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
  "$game" --headless --run-for 20 --seed 7 --server "127.0.0.1:$port" \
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
