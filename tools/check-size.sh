#!/usr/bin/env bash
# Checks that the stripped show and its music module together fit the
# 512 KiB of a "512k intro", and prints the margin.
set -euo pipefail
bin=${1:-build/driftmosaic-b}
module=${2:-$(dirname "$bin")/driftb.mo3}
limit=524288
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
strip -o "$tmp" "$bin"
program=$(stat -c %s "$tmp")
music=$(stat -c %s "$module")
sum=$((program + music))
echo "stripped $(basename "$bin"): $program bytes"
echo "music module $(basename "$module"): $music bytes"
echo "together: $sum bytes of $limit, margin $((limit - sum)) bytes"
if [ "$sum" -gt "$limit" ]; then
  echo "too large by $((sum - limit)) bytes" >&2
  exit 1
fi
