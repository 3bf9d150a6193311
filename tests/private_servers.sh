# Sourced by the scripts that run tests beside private servers (Xvfb, a
# window manager, weston): a private 0700 folder for their sockets, display
# numbers and logs, and the servers stopped by their process ids when the
# script ends, whatever the test's outcome. Set servers_name first; it names
# the folder.
servers_dir=$(mktemp -d "${TMPDIR:-/tmp}/dm-${servers_name:-servers}.XXXXXX")
chmod 700 "$servers_dir"
servers_pids=""
servers_stop() {
  for p in $servers_pids; do kill "$p" 2>/dev/null; done
  for p in $servers_pids; do wait "$p" 2>/dev/null; done
  rm -rf "$servers_dir"
}
trap servers_stop EXIT INT TERM

# Keeps the process id of the server just started in the background.
server_started() { servers_pids="$servers_pids $1"; }

# wait_until TRIES WHAT COMMAND...: runs the command every 50 ms until it
# succeeds; after TRIES failures says that WHAT did not start, shows the
# servers' logs and ends the script.
wait_until() {
  tries=$1 what=$2
  shift 2
  i=0
  until "$@"; do
    i=$((i + 1))
    if [ $i -gt "$tries" ]; then echo "$what did not start" >&2; cat "$servers_dir"/*.log >&2; exit 1; fi
    sleep 0.05
  done
}

# start_xvfb SCREEN NAME: a private Xvfb with one screen (e.g. 1024x768x16)
# on a display number it picks itself (-displayfd); -noreset keeps it from
# resetting when its last client leaves. display_of NAME gives ":N".
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "$1" -noreset -nolisten tcp 3>"$servers_dir/$2.display" >"$servers_dir/$2.xvfb.log" 2>&1 &
  server_started $!
  wait_until 200 "Xvfb $1" test -s "$servers_dir/$2.display"
}
display_of() { echo ":$(tr -d '\n' <"$servers_dir/$1.display")"; }

# The GL driver and other libraries that SDL loads under a display server
# are unloaded at exit with allocations of their own still held; the
# sanitizer build would report them as leaks of the show, from modules it
# can no longer name. Leak checking of our own code is done by the headless
# suites; address and undefined-behaviour errors still fail these tests.
ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export ASAN_OPTIONS
