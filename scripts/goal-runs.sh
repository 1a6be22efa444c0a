#!/bin/bash
# Plays every scripted goal run of tests/scenario/goal-runs/ in the headless game and prints, for
# each, the park, the goal and whether the run met it. A run's file is named after its park
# file and goal id ("03-street.kickflip-street-gap.jsonl"); score goals are played as arcade runs.
# Usage: scripts/goal-runs.sh [path/to/plankrunner]
set -u
game="${1:-build/plankrunner}"
dir="$(dirname "$0")/../tests/scenario/goal-runs"
parks="$(dirname "$0")/../data/parks"
failed=0
printf '%-16s %-26s %-6s %s\n' park goal met "goals met by the run"
for run in "$dir"/*.jsonl; do
  name="$(basename "$run" .jsonl)"
  park="${name%%.*}"
  goal="${name#*.}"
  scene=$(( 10#${park%%-*} ))
  frames=$(python3 -c "import json,sys; print(sum(json.loads(l)['frames'] for l in open(sys.argv[1]) if l.strip()) + 60)" "$run")
  arcade=""
  [[ "$goal" == score-* ]] && arcade="--arcade"
  data="$(mktemp -d)"
  summary="$("$game" sim --scene "$scene" --frames "$frames" --input "$run" --data-dir "$data" $arcade | tail -1)"
  rm -rf "$data"
  met=$(python3 -c "import json,sys; s=json.loads(sys.argv[1]); print('yes' if sys.argv[2] in s['goals_met'] else 'NO'); print(' '.join(g.split('.',1)[1] for g in s['goals_met']))" "$summary" "$park.$goal")
  printf '%-16s %-26s %-6s %s\n' "$park" "$goal" $(echo "$met" | head -1) "$(echo "$met" | tail -1)"
  [[ "$(echo "$met" | head -1)" == yes ]] || failed=1
done
[[ -d "$parks" ]] || true
exit $failed
