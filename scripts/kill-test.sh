#!/usr/bin/env bash
# Kills the game with SIGKILL while it saves its settings, profile and a replay file, KILLS times
# (default 300), and checks after each kill that every file opens and holds either what it held
# before the run or one of the last two values being saved, and that the next start clears any
# temporary file the kill left. Needs `make build-test` (it uses build-test/save_loop).
#   scripts/kill-test.sh [KILLS]
set -euo pipefail
cd "$(dirname "$0")/.."
kills=${1:-300}
tool=build-test/save_loop
[ -x "$tool" ] || { echo "kill test: $tool is missing; run make build-test first"; exit 2; }
work=$(mktemp -d /tmp/plankrunner-kill-XXXXXX)
trap 'rm -rf "$work"' EXIT
dir="$work/data"
out="$work/announced"
export ASAN_OPTIONS=detect_leaks=0  # a killed process leaks by definition
RANDOM=13                           # the same kill times on every run

prev_settings=none prev_profile=none prev_replay=none
start=1
mid_write=0
for ((k = 1; k <= kills; k++)); do
  : >"$out"
  "$tool" run "$dir" "$start" >"$out" &
  pid=$!
  # Wait until it saves, then let it run for 0 to 30 ms more.
  w=0
  while [ ! -s "$out" ] && [ $w -lt 500 ]; do sleep 0.01; w=$((w + 1)); done
  sleep "0.0$((RANDOM % 31))"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ -d "$dir" ] && ls "$dir" | grep -q '\.tmp$' && mid_write=$((mid_write + 1))
  last=$(tail -n 2 "$out" | grep -E '^[0-9]+$' | tail -n 1 || true)
  [ -n "$last" ] || { echo "kill $k: the saver never started"; exit 1; }

  if ! result=$("$tool" check "$dir"); then
    echo "kill $k: FAILED: $result (last value announced $last)"
    exit 1
  fi
  settings=${result#settings=}
  settings=${settings%% *}
  profile=${result#*profile=}
  profile=${profile%% *}
  replay=${result#*replay=}
  for pair in "settings $settings $prev_settings" "profile $profile $prev_profile" "replay $replay $prev_replay"; do
    set -- $pair
    if [ "$2" != "$3" ] && [ "$2" != "$last" ] && { [ "$last" -le "$start" ] || [ "$2" != "$((last - 1))" ]; }; then
      echo "kill $k: FAILED: $1 holds $2; expected $3 (before), $((last - 1)) or $last"
      exit 1
    fi
  done
  prev_settings=$settings prev_profile=$profile prev_replay=$replay
  start=$((last + 1))
done
echo "kill test: $kills kills, $mid_write left a temporary file behind; settings, profile and replay file opened as old or new content every time"
