#!/usr/bin/env bash
# The game's frame rate against the ceiling of the same window (a clear and one full-screen
# textured quad, same size, same run) for park 1 at each quality level at 1280x720, 2400x1080 and
# 1080x2400: the desktop build under Xvfb (Mesa's software renderer) and the web build in
# headless Chromium, then the web build on an emulated phone with the default settings.
# usage: scripts/frame-ratio.sh [LABEL=TREE ...]   (default: this tree, labelled "this")
# Each TREE needs build/plankrunner and build-web/ (make build web); this tree also needs
# build/fill_ceiling. Several trees are measured in one run, side by side (before and after).
# FRAMES (desktop, default 60), REPEATS (desktop runs per row, default 3; the table shows
# medians) and MEASURE_SECONDS (web, default 4) set the lengths; figures and
# screenshots go to ${RATIO_ARTIFACTS:-build-web/ratio}. The browser's 60 Hz ticks round every
# slow frame up to 60 / n; RATIO_PACING=unthrottled takes them away (the game's own rate only:
# the ceiling page then counts frames that are never shown).
set -euo pipefail
cd "$(dirname "$0")/.."
here="$(pwd)"
frames="${FRAMES:-60}"
repeats="${REPEATS:-3}"
artifacts="${RATIO_ARTIFACTS:-build-web/ratio}"
mkdir -p "$artifacts"
[ $# -gt 0 ] || set -- "this=$here"
[ -x build/fill_ceiling ] || { echo "frame-ratio: build/fill_ceiling is missing (make build)" >&2; exit 1; }

# A build older than its tree's sources measures some other version of the game (a worktree
# moved to another branch without a rebuild): refused unless RATIO_ALLOW_STALE=1.
check_built() {  # tree binary [source folders...]
  local tree="$1" binary="$2" newer
  shift 2
  [ -e "$tree/$binary" ] || { echo "frame-ratio: $tree/$binary is missing (make build web there)" >&2; exit 1; }
  # Tracked files only: tests write caches beside the sources.
  newer="$(cd "$tree" && git ls-files -z -- "$@" CMakeLists.txt | xargs -0 -r stat -c '%Y %n' |
    awk -v built="$(stat -c %Y "$binary")" '$1 > built && !found { found = $2 } END { if (found) print found }')"
  [ -n "$newer" ] || return 0
  echo "frame-ratio: $tree/$binary is older than $tree/$newer: rebuild it there, or RATIO_ALLOW_STALE=1 to measure it anyway" >&2
  [ "${RATIO_ALLOW_STALE:-0}" = 1 ] || exit 1
}

fps_of() { sed -n 's/.*over [0-9]* frames: \([0-9.]*\) fps.*/\1/p' | tail -1; }
desktop() {  # binary width height [args...]
  local bin="$1" w="$2" h="$3"
  shift 3
  xvfb-run -a -s "-screen 0 ${w}x${h}x24" "$bin" --width "$w" --height "$h" "$@" 2>&1 | fps_of
}

# RATIO_PARTS (default "desktop,sizes,phone") picks the parts: the desktop table, the web table
# of sizes, the emulated phone (PHONE_REPEATS times).
parts="${RATIO_PARTS:-desktop,sizes,phone}"
export RATIO_PARTS="$parts"
for build in "$@"; do
  tree="${build#*=}"
  [[ ",$parts," != *,desktop,* ]] || check_built "$tree" build/plankrunner src data
  [[ ",$parts," != *,sizes,* && ",$parts," != *,phone,* ]] || check_built "$tree" build-web/plankrunner.wasm src web data
done
if [[ ",$parts," == *,desktop,* ]]; then
echo "== desktop under Xvfb: game fps / ceiling fps, $frames frames each, medians of $repeats runs"
echo "   (each run: the game, then the ceiling at the same size right after it; trees side by side)"
printf '%-8s %-10s %-8s %8s %8s %6s  %-22s %s\n' build size quality game ceiling ratio "ratios" "load average"
median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { printf "%.3g", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
for size in 1280x720 2400x1080 1080x2400; do
  w="${size%x*}" h="${size#*x}"
  for q in 0 1 2; do
    for build in "$@"; do
      label="${build%%=*}" tree="${build#*=}"
      games="" ceilings="" ratios="" loads=""
      for run in $(seq "$repeats"); do
        data="$(mktemp -d)"
        loads="$loads $(cut -d' ' -f1 /proc/loadavg)"
        game="$(desktop "$tree/build/plankrunner" "$w" "$h" --scene 1 --quality "$q" --frames "$frames" --no-sound \
          --data-dir "$data" --screenshot "$artifacts/$label-desktop-q$q-$size.png")"
        rm -rf "$data"
        ceiling="$(desktop build/fill_ceiling "$w" "$h" --frames "$frames")"
        games="$games $game" ceilings="$ceilings $ceiling"
        ratios="$ratios $(awk -v a="$game" -v b="$ceiling" 'BEGIN { printf "%.2f", a / b }')"
      done
      printf '%-8s %-10s %-8s %8s %8s %6s  %-22s %s\n' "$label" "$size" "$q" "$(median <<< "$games")" \
        "$(median <<< "$ceilings")" "$(median <<< "$ratios")" "${ratios# }" "${loads# }"
    done
  done
done
fi
[[ ",$parts," == *,sizes,* || ",$parts," == *,phone,* ]] || exit 0

if [ ! -d tests/web/node_modules/puppeteer-core ]; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
fi
servers=()
trap 'for s in "${servers[@]}"; do kill "$s" 2>/dev/null || true; done' EXIT
serve() {  # folder -> prints its address
  local log
  log="$(mktemp)"
  python3 scripts/serve-web.py "$1" 0 127.0.0.1 > "$log" 2>&1 &
  servers+=($!)
  for _ in $(seq 100); do
    grep -q 'served at' "$log" && break
    sleep 0.1
  done
  sed -n 's/.*served at \(http[^ ]*\).*/\1/p' "$log" | head -1
}
ceiling_log="$(mktemp)"
python3 -u -m http.server 0 --bind 127.0.0.1 --directory bench/web > "$ceiling_log" 2>&1 &
servers+=($!)
for _ in $(seq 100); do
  grep -q 'port' "$ceiling_log" && break
  sleep 0.1
done
ceiling_url="http://127.0.0.1:$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$ceiling_log" | head -1)/ceiling.html"
games=()
for build in "$@"; do
  label="${build%%=*}" tree="${build#*=}"
  games+=("$label=$(serve "$tree/build-web")")
done
echo "== web in headless Chromium (SwiftShader)"
node bench/web/frame-ratio.mjs "$ceiling_url" "$artifacts" "${games[@]}"
echo "figures and screenshots: $artifacts"
