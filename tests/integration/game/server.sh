# Sourced by the run scripts: checks the work folder, clears it for a first launch (no stored
# guest, a fresh server database) and starts lumbrook-server on an ephemeral loopback port,
# stopped when the script exits. Sets $port. Uses $server, $work and $server_args (more
# arguments for the server, may be unset).
case "$work" in
  /?*) ;;
  *) echo "WORKDIR must be absolute" >&2; exit 2 ;;
esac
mkdir -p "$work"
rm -f "$work/server.db" "$work/server.log" "$work/game.log"
rm -rf -- "$work/data" "$work/config"
# shellcheck disable=SC2086
"$server" --listen 127.0.0.1:0 --db "$work/server.db" ${server_args:-} >"$work/server.log" 2>&1 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true' EXIT
port=""
for _ in $(seq 1 100); do
  port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/server.log" | head -n 1)
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || { echo "server did not start"; cat "$work/server.log"; exit 1; }
