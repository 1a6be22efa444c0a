#!/usr/bin/env bash
# Before/after pictures of the parks and of a few moments of play, side by side on one sheet
# per moment and on one sheet of them all: each park from its start, a kickflip over the kicker
# gap, a ledge grind, a grind on a metal rail, a hard landing down the stair set and a bail (an
# Indy grab still held when the board comes down off the kicker). BAIL_ARGS (game arguments
# ending at the frame to show) shows another bail instead.
# usage: scripts/screenshot-sheet.sh BEFORE_BINARY AFTER_BINARY OUT_FOLDER [QUALITY]
# Both binaries are played with this tree's parks and scripted runs, in a 1280x720 window under
# Xvfb, each with a fresh data folder. Needs ImageMagick's montage.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 3 ] || { echo "usage: $0 BEFORE_BINARY AFTER_BINARY OUT_FOLDER [QUALITY]" >&2; exit 2; }
before="$1" after="$2" out="$3" quality="${4:-1}"
command -v montage > /dev/null || { echo "screenshot-sheet: ImageMagick's montage is missing" >&2; exit 1; }
mkdir -p "$out"
runs="$(mktemp -d)"
trap 'rm -rf "$runs"' EXIT
printf '{"frames": 90, "push": true}\n{"frames": 10, "ry": -1}\n' > "$runs/rail.jsonl"
printf '{"frames": 150, "push": true}\n{"frames": 74}\n{"frames": 8, "ry": -1}\n{"frames": 4}\n{"frames": 150, "rx": 1}\n' \
  > "$runs/bail.jsonl"

# name | game arguments (the frame to show is the last of --frames)
cases=(
  "park1|--scene 1 --frames 30"
  "park2|--scene 2 --frames 30"
  "park3|--scene 3 --frames 30"
  "kickflip|--scene 1 --input tests/scenario/goal-runs/01-plaza.kickflip-kicker-gap.jsonl --frames 242"
  "grind-ledge|--scene 1 --input tests/scenario/goal-runs/01-plaza.grind-long-ledge.jsonl --frames 300"
  "grind-rail|--scene 1 --park tests/scenario/parks/rail.json --input $runs/rail.jsonl --frames 185"
  "hard-landing|--scene 3 --input tests/scenario/goal-runs/03-street.stair-set.jsonl --frames 226"
  "bail|${BAIL_ARGS:---scene 1 --input $runs/bail.jsonl --frames 314}"
)
sheets=()
for c in "${cases[@]}"; do
  name="${c%%|*}" args="${c#*|}"
  for side in before after; do
    bin="$before"
    [ "$side" = after ] && bin="$after"
    data="$(mktemp -d)"
    # shellcheck disable=SC2086
    xvfb-run -a -s "-screen 0 1280x720x24" "$bin" $args --quality "$quality" --no-sound --data-dir "$data" \
      --width 1280 --height 720 --screenshot "$out/$name-$side.png" > "$out/$name-$side.log" 2>&1 ||
      echo "screenshot-sheet: $name ($side) failed, see $out/$name-$side.log" >&2
    rm -rf "$data"
  done
  montage -label '%t' "$out/$name-before.png" "$out/$name-after.png" -tile 2x1 -geometry 640x360+4+4 \
    -pointsize 18 "$out/sheet-$name.png"
  sheets+=("$out/sheet-$name.png")
done
montage "${sheets[@]}" -tile 1x -geometry +0+2 "$out/sheet-all.png"
echo "sheets in $out (sheet-all.png holds every moment, before on the left)"
