# Sourced by vst-render.sh and vst-state.sh.
# vst_lua SECONDS DONE_FILE LOG SCRIPT ARGS...: runs ardour7-lua SCRIPT ARGS... (output to LOG) until the script
# writes DONE_FILE, then kills it: Ardour 7.3 now and then corrupts its heap in session teardown, so the scripts
# mark their work complete and wait to be killed. With VST_LUA_MEMCHECK=PREFIX, Ardour runs under memcheck,
# which writes its errors as they come to PREFIX.<pid> (XML; the kill leaves the file without its end). Returns 0 once DONE_FILE is there, or 1 with the reason in
# $why when Ardour ended first or took longer than SECONDS. $pid is the running Ardour's, for the caller's trap.
vst_lua() {
  local limit=$1 done=$2 log=$3 deadline rc
  shift 3
  local command=(/usr/bin/ardour7-lua)
  # Ardour under valgrind's memcheck, from its start script into the session program, its report as XML.
  if [ -n "${VST_LUA_MEMCHECK:-}" ]; then
    command=(valgrind --tool=memcheck --trace-children=yes --error-limit=no --num-callers=40
             --xml=yes "--xml-file=$VST_LUA_MEMCHECK.%p" "${command[@]}")
  fi
  "${command[@]}" "$@" </dev/null >"$log" 2>&1 &
  pid=$!; deadline=$((SECONDS + limit)); why=
  while [ ! -e "$done" ]; do
    if ! kill -0 "$pid" 2>/dev/null; then rc=0; wait "$pid" || rc=$?; why="exit status $rc"; break; fi
    if [ $SECONDS -ge $deadline ]; then why="timeout after ${limit}s"; break; fi
    sleep 0.05
  done
  kill -KILL "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; pid=
  [ -e "$done" ]
}

# True when the last vst_lua ended because Ardour died of a signal. The deaths seen in the tests' runs are
# Ardour's own: cores of its export freeing its graph as a timespan ends (ARDOUR::ExportGraphBuilder::reset),
# and under memcheck a read through a null Port in its auto-connect thread (ARDOUR::Port::connected from
# Session::auto_connect_thread_run); none held a frame of the plug-in, so the scripts try such a run once more.
vst_lua_signalled() {
  [[ $why =~ ^exit\ status\ ([0-9]+)$ ]] && ((BASH_REMATCH[1] > 128))
}
