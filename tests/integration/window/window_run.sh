#!/bin/sh
# The game's real window under Xvfb against lumbrook-server: the mouse clicks the login button
# twice (a new guest registers, then logs in), the hub is reached (its log line) and a shot of
# the window is not blank; Escape opens the quit question (the window changes); closing the
# window ends the game with its closing line.
# With "battle": stage 1 opens (--stage 1) and the mouse drags one cell half a cell onto its
# neighbour; the swap's log line and a changed board prove the window's input reaches the board.
# usage: window_run.sh GAME SERVER WORKDIR [hub|battle]
set -eu
game=$1
server=$2
work=$3
mode=${4:-hub}
here=$(dirname "$0")
for tool in Xvfb xdotool import convert compare; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is missing (scripts/install-deps installs it)"; exit 77; }
done
. "$here/../game/server.sh"

# Points in the 1136 x 640 window, where the login layout and the quit question put them.
login_at="568 510"

rm -f "$work/display" "$work"/*.png
Xvfb -displayfd 3 -screen 0 1136x640x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
game_pid=""
trap 'kill $game_pid "$xvfb_pid" "$server_pid" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY


fail() {
  echo "$1"
  cat "$work/game.log"
  exit 1
}
# Waits up to $2 seconds for a line holding $1 in the game's log.
await() {
  i=0
  while ! grep -q "$1" "$work/game.log"; do
    i=$((i + 1))
    [ "$i" -le $(($2 * 10)) ] || fail "no '$1' within $2 s"
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended before '$1'"
    sleep 0.1
  done
}
# The number of colours of a shot of the whole screen (the window fills it).
shot() {
  import -window root "$work/$1.png"
  convert "$work/$1.png" -format %k info:
}
# Runs the game in the background with the given arguments, its log in $work/game.log.
launch() {
  HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" SDL_AUDIODRIVER=dummy \
    "$game" "$@" --log-level debug >"$work/game.log" 2>&1 &
  game_pid=$!
}
# Closes the window (SDL makes a TERM its quit) and checks the game's status and closing line.
close() {
  kill -TERM "$game_pid"
  i=0
  while kill -0 "$game_pid" 2>/dev/null; do
    i=$((i + 1))
    [ "$i" -le 50 ] || fail "the game did not close on a TERM"
    sleep 0.1
  done
  status=0
  wait "$game_pid" || status=$?
  game_pid=""
  [ "$status" -eq 0 ] || fail "the game quit with status $status"
  tail -n 1 "$work/game.log" | grep -q "$1" || fail "no closing line '$1'"
}

if [ "$mode" = battle ]; then
  # Stage 1 opens with its battle tutorial: once its greeting has closed by itself, the one move
  # the board takes is the guided swap, the cell at 1,7 dragged right onto 2,7. Cells are 64
  # points from (280, 32), rows down.
  launch --stage 1 --seed 1 --server 127.0.0.1:9
  # A sanitizer build on a busy machine takes many times longer to load the stage and close
  # the greeting.
  await "feature guide row 3002" 60
  window=$(xdotool search --sync --name '^Lumbrook$' | head -n 1)
  # A loaded machine may keep the board from taking the drag at once: the drag is tried again,
  # the board shot again before it, until the swap starts.
  tries=0
  until grep -q "battle: swap 1,7 with 2,7" "$work/game.log"; do
    tries=$((tries + 1))
    [ "$tries" -le 10 ] || fail "ten drags and no swap"
    shot before >/dev/null
    xdotool mousemove --window "$window" 312 448 mousedown 1
    sleep 0.1
    for dx in 10 20 30 40; do
      xdotool mousemove --window "$window" $((312 + dx)) 448
      sleep 0.05
    done
    xdotool mouseup 1
    sleep 1
  done
  await "battle: swap 1,7 with 2,7 matched" 5
  sleep 1
  shot after >/dev/null
  changed=$(compare -metric AE -crop 576x576+280+32 "$work/before.png" "$work/after.png" null: 2>&1 || true)
  [ "${changed%%.*}" -gt 2000 ] || fail "the swap changed $changed pixels of the board"
  close "run ended in the battle"
  echo "the mouse's swap matched and changed $changed pixels of the board; the window closed with the closing line"
  exit 0
fi

launch --server "127.0.0.1:$port" --seed 7

await "连接成功" 10
window=$(xdotool search --sync --name '^Lumbrook$' | head -n 1)
sleep 3.5 # the logos, then the login panel
shot login >/dev/null
# shellcheck disable=SC2086
xdotool mousemove --window "$window" $login_at click 1
await "游客注册成功" 10
sleep 0.5
# shellcheck disable=SC2086
xdotool mousemove --window "$window" $login_at click 1
await "加载时间" 15
sleep 1
colours=$(shot hub)
[ "$colours" -gt 200 ] || fail "the hub's shot has $colours colours: blank?"

xdotool key --window "$window" Escape
await "touch btn esc" 5
sleep 1
shot question >/dev/null
changed=$(compare -metric AE "$work/hub.png" "$work/question.png" null: 2>&1 || true)
[ "${changed%%.*}" -gt 10000 ] || fail "Escape changed $changed pixels: no quit question?"
# The question lies under the tutorial's mask in a new player's hub, so the window is closed
# instead.
close "run ended in the hub, player 1, stage 1"
echo "hub shot of $colours colours; Escape changed $changed pixels; the window closed with the closing line"
