#!/usr/bin/env bash
# Draws the tune's spectrogram over the show's timeline, with the scene
# changes marked: the three flashes (white) and the glow swarm's second half
# (grey). Usage: tools/make_tune/picture.sh [BUILD_DIR] [OUT.png]
set -euo pipefail
build=${1:-build}
out=${2:-docs/tune-spectrogram.png}
show=118.68          # 2,967 ticks of 40 ms
width=1400 height=300
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$build/make_tune" --wav "$build/driftb.mo3" "$tmp/tune.wav"
font=$(fc-match -f '%{file}' 'DejaVu Sans')
marks=""
for mark in "25.28:flash 1 (plasma):white" "41.84:flash 2 (glow swarm):white" \
            "66.40:swarm second half:gray" "90.48:flash 3 (title):white"; do
  IFS=: read -r t label colour <<<"$mark"
  x=$(awk -v t="$t" -v s="$show" -v w="$width" 'BEGIN { printf "%d", t / s * w }')
  marks+=",drawbox=x=$x:y=0:w=2:h=ih:color=$colour@0.9:t=fill"
  marks+=",drawtext=fontfile=$font:text='$label':x=$x+5:y=6:fontsize=15:fontcolor=$colour"
done
# The spectrogram of the mono mix at 11,025 Hz (up to 5.5 kHz, where the
# notes are), then the marks drawn over it.
ffmpeg -nostdin -hide_banner -loglevel error -y -t "$show" -i "$tmp/tune.wav" -filter_complex \
  "aresample=11025,pan=mono|c0=0.5*c0+0.5*c1,showspectrumpic=s=${width}x${height}:legend=0:scale=log:color=intensity" \
  -frames:v 1 "$tmp/spectrum.png"
ffmpeg -nostdin -hide_banner -loglevel error -y -i "$tmp/spectrum.png" -vf "format=rgb24${marks}" "$out"
echo "wrote $out"
