#!/bin/sh
# LUMBROOK_RES_DIR naming a missing folder: exit 1, and one line naming the folder and the variable.
# usage: missing_res.sh GAME
set -u
out=$(LUMBROOK_RES_DIR=/nonexistent/lumbrook-res "$1" --headless --run-for 1 2>&1)
status=$?
[ "$status" -eq 1 ] || { echo "exit status $status, not 1"; echo "$out"; exit 1; }
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || { echo "more than one line:"; echo "$out"; exit 1; }
case "$out" in
  *"/nonexistent/lumbrook-res"*LUMBROOK_RES_DIR*) echo "$out" ;;
  *) echo "the line does not name the folder and the variable: $out"; exit 1 ;;
esac
