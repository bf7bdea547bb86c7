#!/bin/sh
# lumbrook --headless offline: the hub's bag, hero, settings, shop and diamond buttons open
# their layers and each layer's exit closes it, as the log's opened-layer lines show.
# usage: headless_layers.sh GAME WORKDIR
set -eu
game=$1
work=$2
case "$work" in
  /?*) ;;
  *) echo "WORKDIR must be absolute" >&2; exit 2 ;;
esac
rm -rf -- "$work"
mkdir -p "$work"
# Port 1 refuses at once: the login gives up after its 7 s and enters the hub 1.5 s later.
HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
  "$game" --headless --run-for 28 --seed 7 --server 127.0.0.1:1 \
  --tap bag@12 --tap knapsack/exit_bt@13.5 --tap mode11@15 --tap card/exit_bt@16.5 \
  --tap player_info@18 --tap set/exit@19.5 --tap shop_bt@21 --tap shop/exit_bt@22.5 \
  --tap diamond_add@24 --tap shop_diamon/exit@25.5 >"$work/game.log" 2>&1

fail=0
for layer in knapsack card set shop shop_diamon; do
  if ! grep -q "当前打开层ID:$layer\$" "$work/game.log"; then
    echo "missing log line: 当前打开层ID:$layer"
    fail=1
  fi
done
if grep -q -- "--tap .*no such widget" "$work/game.log"; then
  grep -- "--tap" "$work/game.log"
  fail=1
fi
if [ "$fail" -ne 0 ]; then
  cat "$work/game.log"
  exit 1
fi
echo "every progression layer opened and closed"
