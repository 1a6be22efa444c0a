#!/usr/bin/env bash
# Plays the web game in headless Chromium (tests/web/play.mjs) against a local server, and
# measures the desktop build at quality 0 in the same run for comparison. Screenshots and
# figures go to ${WEB_ARTIFACTS:-build-web/artifacts}. Expects `make web` and `make build` done.
set -euo pipefail
cd "$(dirname "$0")/.."
artifacts="${WEB_ARTIFACTS:-build-web/artifacts}"
mkdir -p "$artifacts"

if [ ! -d tests/web/node_modules/puppeteer-core ]; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
fi

# A free port on this machine only; the server prints its address once it listens.
log="$(mktemp)"
python3 scripts/serve-web.py build-web 0 127.0.0.1 > "$log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; rm -f "$log"' EXIT
for _ in $(seq 100); do
  grep -q 'served at' "$log" && break
  sleep 0.1
done
url="$(sed -n 's/.*served at \(http[^ ]*\).*/\1/p' "$log" | head -1)"
[ -n "$url" ] || { cat "$log"; echo "test-web: the server did not start" >&2; exit 1; }

# The desktop game at quality 0 on this machine's software renderer, for the frame-rate ratio.
desktop_fps=""
if [ -x build/plankrunner ] && command -v xvfb-run > /dev/null; then
  desktop_log="$(xvfb-run -a -s "-screen 0 1280x720x24" build/plankrunner --scene 1 --quality 0 --frames 300 \
    --no-sound --data-dir "$(mktemp -d)" --screenshot "$artifacts/desktop-park.png" 2>&1 || true)"
  desktop_fps="$(sed -n 's/.*over [0-9]* frames: \([0-9.]*\) fps.*/\1/p' <<< "$desktop_log" | tail -1)"
fi

# A run recorded by the desktop game, served beside the page for the browser to watch.
if [ -x build/plankrunner ]; then
  printf '{"frames": 120, "push": true}\n{"frames": 120, "push": true, "right": true}\n{"frames": 120, "push": true}\n' \
    > build-web/watch-run.jsonl
  build/plankrunner sim --scene 1 --frames 360 --input build-web/watch-run.jsonl --data-dir "$(mktemp -d)" \
    --save-replay build-web/watch-run.pkreplay > /dev/null
  export PLANKRUNNER_WATCH_REPLAY=build-web/watch-run.pkreplay
fi

status=0
node tests/web/play.mjs "$url" "$artifacts" || status=$?
if [ -n "$desktop_fps" ]; then
  echo "desktop build at quality 0: $desktop_fps fps (unthrottled, Mesa llvmpipe under Xvfb)"
  python3 - "$artifacts/web-figures.json" "$desktop_fps" <<'PY'
import json, sys
path, desktop = sys.argv[1], float(sys.argv[2])
figures = json.load(open(path))
figures["desktopFps"] = desktop
if figures.get("webFps"):
    figures["webToDesktopFps"] = round(figures["webFps"] / desktop, 3)
json.dump(figures, open(path, "w"), indent=2)
print("web/desktop frame rate:", figures.get("webToDesktopFps"))
PY
fi
echo "screenshots and figures: $artifacts"
exit $status
