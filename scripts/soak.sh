#!/usr/bin/env bash
# Soaks the game: every park runs headless for HOURS simulated hours (default 24) under random
# stick and button input, and park 1 once more with the skater circling (push held while
# turning, so he never bails and no respawn empties the replay recording), one run per process,
# all at once. Resident memory is sampled four times a second. Each run passes when, from the
# first simulated minute on, memory grows by no more than 5% plus what the replay recording
# takes to fill up to its cap (2 MB), grows by no more than 1% from the second simulated hour
# on, the recording stays within its cap and the log files within theirs; from the first hour
# on the circling run's recording is full.
# Uses the release build (make build).
#   scripts/soak.sh [HOURS]
set -euo pipefail
cd "$(dirname "$0")/.."
hours=${1:-24}
bin=build/plankrunner
[ -x "$bin" ] || make build
frames=$(python3 -c "print(int(float('$hours') * 3600 * 60))")
last=$({ "$bin" sim --scene 9999 --frames 1 2>&1 || true; } | sed -n 's/.*scenes are 0 to \([0-9]*\).*/\1/p')
[ -n "$last" ] || { echo "soak: cannot tell how many parks there are"; exit 2; }
work=$(mktemp -d /tmp/plankrunner-soak-XXXXXX)
trap 'rm -rf "$work"' EXIT

# soak_run NAME SCENE STYLE: "random" input, or "circling" (push held while turning, so the
# skater never bails and the replay recording fills up to its cap and slides on).
soak_run() {
  local name=$1 scene=$2 style=$3 dir="$work/$1"
  mkdir -p "$dir/data"
  echo "$scene $style" >"$dir/run"
  # Random input with a fixed seed per park: both sticks, push and the turn buttons.
  python3 - "$scene" "$frames" "$style" >"$dir/input.jsonl" <<'PY'
import json, random, sys
rng = random.Random(int(sys.argv[1]))
left = int(sys.argv[2])
if sys.argv[3] == "circling":
    print(json.dumps({"frames": left, "push": True, "left": True}))
    left = 0
while left > 0:
    n = min(left, rng.randint(5, 60))
    left -= n
    axis = lambda: round(rng.uniform(-1, 1), 2) if rng.random() < 0.6 else 0
    print(json.dumps({"frames": n, "lx": axis(), "ly": axis(), "rx": axis(), "ry": axis(),
                      "push": rng.random() < 0.4, "left": rng.random() < 0.15, "right": rng.random() < 0.15}))
PY
  # How long reading the park and the input takes before the first frame, to date the samples.
  local before=$(date +%s.%N)
  "$bin" sim --scene "$scene" --frames 1 --input "$dir/input.jsonl" --data-dir "$dir/first-frame" >/dev/null 2>&1
  python3 -c "import sys; print(float(sys.argv[2]) - float(sys.argv[1]))" "$before" "$(date +%s.%N)" >"$dir/startup"
  "$bin" sim --scene "$scene" --frames "$frames" --input "$dir/input.jsonl" --data-dir "$dir/data" \
    >"$dir/summary.json" 2>"$dir/stderr" &
  local pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
    [ -n "$rss" ] && echo "$(date +%s.%N) $rss" >>"$dir/rss"
    sleep 0.25
  done
  wait "$pid"
}

pids=()
for ((scene = 1; scene <= last; scene++)); do
  soak_run "park$scene" "$scene" random &
  pids+=($!)
done
soak_run "park1-circling" 1 circling &
pids+=($!)
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
[ $status -eq 0 ] || { cat "$work"/park*/stderr; echo "soak: a run failed"; exit 1; }

python3 - "$work" "$frames" <<'PY'
import json, os, sys
work, frames = sys.argv[1], int(sys.argv[2])
cap_log, cap_replay, replay_kb = 1 << 20, 10000, 2048
ok = True
for name in sorted(os.listdir(work)):
    d = os.path.join(work, name)
    scene, style = open(os.path.join(d, "run")).read().split()
    summary = json.load(open(os.path.join(d, "summary.json")))
    samples = [tuple(map(float, l.split())) for l in open(os.path.join(d, "rss"))]
    startup = float(open(os.path.join(d, "startup")).read())
    t0, t1 = samples[0][0] + startup, samples[-1][0]
    # A sample's simulated time, taking the run's pace as steady once the frames have begun.
    sim = lambda t: (t - t0) / max(t1 - t0, 1e-9) * frames / 60
    # Reading the input script (tens of MB for a long run) is over before the first frame.
    start = 60
    settled = [kb for t, kb in samples if sim(t) >= start and t < t1] or [samples[-1][1]]
    base, peak, end = settled[0], max(settled), settled[-1]
    growth = (peak - base) / base * 100
    # From the second simulated hour on the recording is full: nothing may grow any more.
    late = [kb for t, kb in samples if sim(t) >= 7200 and t < t1] or [end]
    late_growth = (max(late) - late[0]) / late[0] * 100
    logs = [os.path.join(d, "data", f) for f in os.listdir(os.path.join(d, "data")) if f.endswith(".log")]
    log_bytes = max([os.path.getsize(f) for f in logs] or [0])
    replay = summary.get("replay_frames")
    # The recording fills its ring of 10000 frames (about 1.3 MB) during the first simulated
    # hour; that much comes on top of the 5%.
    allowance = base * 0.05 + replay_kb
    good = peak - base <= allowance and late_growth <= 1 and log_bytes <= cap_log and replay <= cap_replay
    # Circling never bails, so from the first hour on its recording is full.
    if style == "circling" and frames >= 3600 * 60:
        good &= replay == cap_replay
    ok &= good
    print(f"soak park {scene} ({style} input): {frames / 216000:.2f} simulated hours in {summary['wall_seconds']:.0f} s; "
          f"resident memory at {start / 60:.0f} simulated minute {base / 1024:.1f} MB, peak {peak / 1024:.1f} MB "
          f"(+{growth:.1f}%), at the end {end / 1024:.1f} MB, after the second hour +{late_growth:.2f}%; "
          f"{len(samples)} samples; replay frames {replay} (cap {cap_replay}); "
          f"largest log file {log_bytes} bytes (cap {cap_log}); {'ok' if good else 'FAILED'}")
sys.exit(0 if ok else 1)
PY
