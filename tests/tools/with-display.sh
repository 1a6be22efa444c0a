#!/usr/bin/env bash
# Runs a command under a virtual display of its own, for tests that open a window.
#   with-display.sh [--screen WxHxD] COMMAND [ARGS...]
# Xvfb picks a free display number itself and reports it (-displayfd), so commands started at
# the same moment never fight over one (xvfb-run -a guesses a number and can lose that race),
# and the server is stopped however the command ends. Exit status: the command's, or 125 when
# no display could be started.
set -u
screen=1280x720x24
if [ "${1:-}" = --screen ]; then
  screen="$2"
  shift 2
fi
[ $# -gt 0 ] || { echo "with-display: no command given" >&2; exit 125; }
command -v Xvfb > /dev/null || { echo "with-display: Xvfb is not installed" >&2; exit 125; }

work="$(mktemp -d "${TMPDIR:-/tmp}/plankrunner-display-XXXXXX")"
xvfb=
stop() {
  [ -n "$xvfb" ] && kill "$xvfb" 2> /dev/null && wait "$xvfb" 2> /dev/null
  rm -rf "$work"
}
trap stop EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
xvfb=$!
for _ in $(seq 400); do
  [ -s "$work/display" ] && break
  if ! kill -0 "$xvfb" 2> /dev/null; then
    echo "with-display: Xvfb did not start: $(tail -3 "$work/xvfb.log")" >&2
    xvfb=
    exit 125
  fi
  sleep 0.025
done
[ -s "$work/display" ] || { echo "with-display: Xvfb gave no display within 10 s" >&2; exit 125; }

DISPLAY=":$(head -1 "$work/display")" "$@"
