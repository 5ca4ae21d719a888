#!/bin/bash
# vst-state.sh save PLUGIN.so NOTES.mid SESSION_DIR PARAMETER VALUE
#   A new Ardour 7 session in SESSION_DIR (which must not exist) with the Linux VST2 instrument on a MIDI
#   track playing NOTES.mid, its parameter PARAMETER (an index) set to VALUE (0-1), saved: the plug-in's state
#   is in SESSION_DIR/state.ardour, where the caller may change it.
# vst-state.sh render PLUGIN.so SESSION_DIR OUT.wav
#   Ardour opens the saved session and exports its master bus to OUT.wav (as vst-render.sh does), from 0 to the
#   last note's end + VST_RENDER_TAIL seconds. Prints the plug-in's own lines of Ardour's log ("kerf: ...").
# Both run headless (no sound card, no display) at VST_RENDER_RATE Hz. Exit status 1 with Ardour's log on stderr
# on failure, 2 on bad usage.
set -euo pipefail
usage() { echo "usage: $0 save PLUGIN.so NOTES.mid SESSION_DIR PARAMETER VALUE | render PLUGIN.so SESSION_DIR OUT.wav" >&2; exit 2; }
[ $# -ge 1 ] || usage
mode=$1
case "$mode" in save) [ $# -eq 6 ] || usage ;; render) [ $# -eq 4 ] || usage ;; *) usage ;; esac
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
plugin=$(realpath -e "$2")
rate=${VST_RENDER_RATE:-44100}; tail=${VST_RENDER_TAIL:-1.0}; limit=${VST_RENDER_TIMEOUT:-120}

work=$(mktemp -d "${TMPDIR:-/tmp}/vst-state.XXXXXX")
pid=
cleanup() {
  if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
source "$here/vst-scan.sh"
vst_scan "$plugin" "$work" "$limit" || exit 1
mkdir -p "$XDG_CONFIG_HOME/ardour7/export" "$work/tmp" "$work/out"
cp "$here/vst-render-f32.format" "$here/vst-render-f32.preset" "$XDG_CONFIG_HOME/ardour7/export/"
# LXVST_PATH must name the plug-in's folder, or Ardour does not list the plug-in; Ardour's temporary files go
# to the run's own folder.
export TMPDIR="$work/tmp" LXVST_PATH
LXVST_PATH=$(dirname "$plugin")
source "$here/vst-lua.sh"

failed() {
  echo "vst-state: $mode failed ($why):" >&2
  grep -v -E 'in new MIDI buffer of size|encoder is not available' "$work/ardour.log" >&2 || true
  exit 1
}
# tries PREPARE VST_LUA_ARGS...: PREPARE, then vst_lua; both again after Ardour died of a signal (vst-lua.sh),
# VST_RENDER_ATTEMPTS runs in all.
tries() {
  local prepare=$1 attempts=${VST_RENDER_ATTEMPTS:-2} attempt
  shift
  for attempt in $(seq "$attempts"); do
    "$prepare"
    vst_lua "$@" && return 0
    vst_lua_signalled || break
    echo "vst-state: $mode attempt $attempt of $attempts died ($why)" >&2
  done
  failed
}
if [ "$mode" = save ]; then
  session=$(realpath -m "$4")
  /usr/bin/python3 "$here/mid2notes.py" "$(realpath -e "$3")" >"$work/notes.txt"
  no_session() { rm -rf "$session"; }
  tries no_session "$limit" "$session/state.done" "$work/ardour.log" "$here/vst-state.lua" \
    save "$session" "$plugin" "$work/notes.txt" "$rate" "$tail" "$5" "$6"
  echo "saved $session/state.ardour"
else
  session=$(realpath -e "$3"); out=$4
  length=$(cat "$session/state.done")
  empty_out() { rm -rf "$work/out"; mkdir -p "$work/out"; }
  tries empty_out "$limit" "$work/out/render.done" "$work/ardour.log" "$here/vst-state.lua" \
    render "$session" "$rate" "$length" "$work/out" render
  mv "$work/out/render.wav" "$out"
  grep '^kerf: ' "$work/ardour.log" || true
  echo "wrote $out"
fi
