#!/usr/bin/env bash
# CPU cost of the full-screen show: for each screen below, a private Xvfb of
# that size and depth, the show full screen with -nosound for SECONDS after a
# warm-up, and the user + system time of the show and of the X server from
# /proc/PID/stat, each as a share of one core. Prints one table row a screen.
# Targets: the show at most 3 % of a core at 1920 x 1080 and at 1024 x 768 on
# a 16-bit desktop, at most 8 % at 3840 x 2160.
#   tools/measure/fullscreen.sh [BUILD_DIR or SHOW BINARY] [SECONDS] [SHOW OPTIONS...]
# DM_SCREENS overrides the screens ("1024x768x16 1920x1080x24 ...").
set -euo pipefail
target=${1:-build}
seconds=${2:-20}
shift $(( $# > 2 ? 2 : $# ))
if [ -d "$target" ]; then show=$(cd "$target" && pwd)/driftmosaic-b; else show=$(cd "$(dirname "$target")" && pwd)/$(basename "$target"); fi
[ -x "$show" ] || { echo "no show at $show" >&2; exit 1; }
screens=${DM_SCREENS:-1024x768x16 1024x768x24 1920x1080x24 3840x2160x24}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/dm-fullscreen.XXXXXX")
xvfb="" pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT INT TERM
ticks=$(getconf CLK_TCK)
cpu_of() { awk '{print $14 + $15}' "/proc/$1/stat"; }  # utime + stime, in clock ticks

printf '| screen | show, %% of a core | X server, %% of a core |\n|---|---|---|\n'
for screen in $screens; do
  rm -f "$tmp/display"
  Xvfb -displayfd 3 -screen 0 "$screen" -noreset -nolisten tcp 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 200); do [ -s "$tmp/display" ] && break; sleep 0.05; done
  [ -s "$tmp/display" ] || { echo "Xvfb $screen did not start" >&2; cat "$tmp/xvfb.log" >&2; exit 1; }
  DISPLAY=":$(tr -d '\n' <"$tmp/display")" "$show" -nosound "$@" 2>"$tmp/show.err" &
  pid=$!
  sleep 3  # start-up and warm-up
  kill -0 "$pid" 2>/dev/null || { echo "$screen: the show ended early" >&2; cat "$tmp/show.err" >&2; exit 1; }
  s0=$(cpu_of "$pid"); x0=$(cpu_of "$xvfb"); t0=$(date +%s.%N)
  sleep "$seconds"
  s1=$(cpu_of "$pid"); x1=$(cpu_of "$xvfb"); t1=$(date +%s.%N)
  kill -TERM "$pid"; wait "$pid" || true; pid=""
  kill "$xvfb"; wait "$xvfb" 2>/dev/null || true; xvfb=""
  awk -v s0="$s0" -v s1="$s1" -v x0="$x0" -v x1="$x1" -v t0="$t0" -v t1="$t1" -v hz="$ticks" -v n="$screen" \
    'BEGIN { split(n, d, "x"); printf "| %s × %s, %s bits | %.1f | %.1f |\n", d[1], d[2], d[3],
             100 * (s1 - s0) / hz / (t1 - t0), 100 * (x1 - x0) / hz / (t1 - t0) }'
done
