#!/usr/bin/env bash
# CPU use and resident memory of the windowed show while it plays, on a
# private 16-bit Xvfb: after a warm-up, the process's user + system time
# from /proc/PID/stat over SECONDS, as a share of one core, and VmRSS and
# VmHWM from /proc/PID/status at the end. With music (SDL's dummy audio
# driver) and with -nosound. Targets: at most 10% of a core, under 64 MB.
#   tools/measure/cpu.sh [BUILD_DIR] [SECONDS] [--fullscreen] [--pulse] [SHOW OPTIONS...]
# --fullscreen measures the full-screen show (scaled to the 1024x768 screen).
# --pulse plays the music through a private PulseAudio server (a null sink,
# on a socket in a temporary folder) instead, and gives the server's share
# beside the show's.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
seconds=${2:-20}
shift $(( $# > 2 ? 2 : $# ))
window=(-windowed)
pulse=""
while [ $# -gt 0 ]; do
  case "$1" in
    --fullscreen) window=() ;;
    --pulse) pulse=1 ;;
    *) break ;;
  esac
  shift
done
. "$here/xvfb.sh"
[ -f "$build/driftb.mo3" ] || { echo "no driftb.mo3 in $build" >&2; exit 1; }
server=""
if [ -n "$pulse" ]; then
  # The server and the show get a home and runtime folder of their own in
  # the measuring folder, which xvfb.sh removes at the end.
  mkdir -m 700 "$measure_tmp/home" "$measure_tmp/run"
  export HOME="$measure_tmp/home" XDG_RUNTIME_DIR="$measure_tmp/run"
  DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    --load="module-null-sink sink_name=measure" \
    --load="module-native-protocol-unix socket=$measure_tmp/run/native auth-anonymous=1" \
    >"$measure_tmp/pulse.log" 2>&1 &
  server=$!
  server_started "$server"
  wait_until 200 PulseAudio test -S "$measure_tmp/run/native"
  export PULSE_SERVER="unix:$measure_tmp/run/native" SDL_AUDIODRIVER=pulseaudio
fi
cd "$build"
ticks=$(getconf CLK_TCK)
cpu_of() { awk '{print $14 + $15}' "/proc/$1/stat"; }  # utime + stime, in clock ticks
for mode in music nosound; do
  args=("${window[@]}" "$@")
  [ "$mode" = nosound ] && args+=(-nosound)
  "$build/driftmosaic-b" "${args[@]}" &
  pid=$!
  sleep 3  # start-up and warm-up
  if ! kill -0 "$pid" 2>/dev/null; then echo "$mode: the show ended early" >&2; exit 1; fi
  c0=$(cpu_of "$pid"); p0=0; [ -n "$server" ] && p0=$(cpu_of "$server"); t0=$(date +%s.%N)
  sleep "$seconds"
  c1=$(cpu_of "$pid"); p1=0; [ -n "$server" ] && p1=$(cpu_of "$server"); t1=$(date +%s.%N)
  rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
  hwm=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status")
  kill -TERM "$pid"; wait "$pid" || true
  awk -v c0="$c0" -v c1="$c1" -v t0="$t0" -v t1="$t1" -v hz="$ticks" -v rss="$rss" -v hwm="$hwm" -v m="$mode" \
    -v p0="$p0" -v p1="$p1" -v pulse="$server" \
    'BEGIN { printf "%s: CPU %.1f%% of one core over %.1f s; VmRSS %.1f MB, VmHWM %.1f MB", m,
             100 * (c1 - c0) / hz / (t1 - t0), t1 - t0, rss / 1024, hwm / 1024
             if (pulse != "") printf "; PulseAudio server %.1f%%", 100 * (p1 - p0) / hz / (t1 - t0)
             printf "\n" }'
done
