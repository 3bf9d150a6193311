#!/usr/bin/env bash
# Runs every suite: the release build's, the sanitizer build's and the
# browser build's. The suites' tests spend much of their time waiting on
# X servers, sound servers, ffmpeg and the browser, so the later suites'
# builds go on meanwhile in the background at the lowest priority (the tests
# always get the processor first): the whole takes about the processor time
# it needs instead of the sum of its parts.
#
#   tools/test-all.sh        (make test runs it after installing packages)
set -euo pipefail
cd "$(dirname "$0")/.."
logs=$(mktemp -d "${TMPDIR:-/tmp}/dm-test-all.XXXXXX")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$logs"
}
trap cleanup EXIT

make="make --no-print-directory"

# A build in the background at the lowest priority, its output in a log.
background() {
  local name=$1; shift
  nice -n 19 "$@" >"$logs/$name.log" 2>&1 &
  pids+=($!)
  eval "pid_$name=$!"
}

# Waits for a background build; on failure shows its log and stops.
finish() {
  local name=$1 pid
  eval "pid=\$pid_$name"
  if ! wait "$pid"; then
    echo "the $name build failed:" >&2
    tail -n 60 "$logs/$name.log" >&2
    exit 1
  fi
  cat "$logs/$name.log"
}

$make build
background asan $make asan-build
background web $make web
$make check-release
finish asan
$make check-asan
finish web
$make check-web
echo "all suites passed"
