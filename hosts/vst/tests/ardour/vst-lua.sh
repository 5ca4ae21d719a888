# Sourced by vst-render.sh and vst-state.sh.
# vst_lua SECONDS DONE_FILE LOG SCRIPT ARGS...: runs ardour7-lua SCRIPT ARGS... (output to LOG) until the script
# writes DONE_FILE, then kills it: Ardour 7.3 now and then corrupts its heap in session teardown, so the scripts
# mark their work complete and wait to be killed. Returns 0 once DONE_FILE is there, or 1 with the reason in
# $why when Ardour ended first or took longer than SECONDS. $pid is the running Ardour's, for the caller's trap.
vst_lua() {
  local limit=$1 done=$2 log=$3 deadline rc
  shift 3
  /usr/bin/ardour7-lua "$@" </dev/null >"$log" 2>&1 &
  pid=$!; deadline=$((SECONDS + limit)); why=
  while [ ! -e "$done" ]; do
    if ! kill -0 "$pid" 2>/dev/null; then rc=0; wait "$pid" || rc=$?; why="exit status $rc"; break; fi
    if [ $SECONDS -ge $deadline ]; then why="timeout after ${limit}s"; break; fi
    sleep 0.05
  done
  kill -KILL "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; pid=
  [ -e "$done" ]
}

# True when the last vst_lua ended because Ardour died of a signal. The cores of such deaths seen in the tests'
# runs hold Ardour's own export freeing its graph twice as a timespan ends (ARDOUR::ExportGraphBuilder::reset),
# with no frame of the plug-in on any thread's stack, so the scripts try such a run once more.
vst_lua_signalled() {
  [[ $why =~ ^exit\ status\ ([0-9]+)$ ]] && ((BASH_REMATCH[1] > 128))
}
