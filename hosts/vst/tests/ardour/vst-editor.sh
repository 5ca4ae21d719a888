#!/bin/bash
# vst-editor.sh PLUGIN.so
# Shows a Linux VST2 instrument's own editor in Debian's Ardour 7 on the X display $DISPLAY and captures it:
# the plug-in goes on a MIDI track of a new session whose window states open its editor, Ardour opens the
# session on its dummy backend, its plug-in window goes to the screen's top left with the pointer off it, and
# once the editor's picture holds still it is written to a PNG file.
# Prints "title TITLE" (Ardour's plug-in window), "editor WINDOW WIDTHxHEIGHT" (the plug-in's own X window, at
# the size of the picture)
# and "capture PNG" (a new file in $TMPDIR; the caller removes it). Ardour is then closed and its folders
# removed. Exit status 1 with Ardour's log on stderr on failure, 2 on bad usage.
# VST_EDITOR_TIMEOUT (60 s) bounds the scan, the session's making and Ardour's showing of the editor;
# VST_EDITOR_SETTLE (5 s): how long an editor whose picture is all one colour has to draw.
set -euo pipefail
if [ $# -ne 1 ] || [ ! -f "$1" ] || [ -z "${DISPLAY:-}" ]; then
  echo "usage: DISPLAY=:N $0 PLUGIN.so" >&2; exit 2
fi
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
plugin=$(realpath -e "$1")
rate=44100; limit=${VST_EDITOR_TIMEOUT:-60}

work=$(mktemp -d "${TMPDIR:-/tmp}/vst-editor.XXXXXX")
pid=
cleanup() {
  # Ardour runs in a process group of its own, with whatever it started.
  if [ -n "$pid" ]; then kill -KILL -- "-$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "vst-editor: $1" >&2
  if [ -e "$work/ardour.log" ]; then cat "$work/ardour.log" >&2; fi
  exit 1
}

# 1. A private Ardour config with the plug-in scanned into its cache; a private home too, since Ardour's
#    window system writes beside the user's files.
source "$here/vst-scan.sh"
vst_scan "$plugin" "$work" "$limit" || exit 1
export HOME="$work/home" XDG_DATA_HOME="$work/data"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$work/tmp"
# The capture goes to the caller's temporary folder, Ardour's own files to the run's.
capture_folder=${TMPDIR:-/tmp}
export TMPDIR="$work/tmp"

# 2. The session, saved with the plug-in on its track. LXVST_PATH must name the plug-in's folder, or Ardour
#    does not list the plug-in.
export LXVST_PATH
LXVST_PATH=$(dirname "$plugin")
# Ardour 7.3 now and then corrupts its heap tearing a session down: the saved session and its ids count.
timeout "$limit" /usr/bin/ardour7-lua "$here/vst-editor.lua" "$work/session" "$plugin" "$rate" \
  </dev/null >"$work/session.log" 2>&1 || true
if ! grep -q '^ids: ' "$work/session.log"; then
  echo "vst-editor: the session was not made:" >&2; cat "$work/session.log" >&2; exit 1
fi
read -r route processor < <(sed -n 's/^ids: //p' "$work/session.log")

# 3. Ardour's setup: .a7 says Ardour has run here before (no first-run wizard), and the engine starts on the
#    dummy backend without its dialog.
touch "$XDG_CONFIG_HOME/ardour7/.a7"
cat >"$XDG_CONFIG_HOME/ardour7/config" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="try-autostart-engine" value="1"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="" device="Silence" input-device="" output-device=""
               sample-rate="$rate" buffer-size="512" n-periods="2" input-latency="0" output-latency="0"
               input-channels="0" output-channels="0" active="1" use-buffered-io="0" midi-option="" lru="1"/>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
EOF
# The plug-in's window, open and showing the plug-in's own editor, among the session's window states.
/usr/bin/python3 - "$work/session/session.ardour" "P-$route-$processor" <<'EOF'
import sys
import xml.etree.ElementTree as ElementTree
path, name = sys.argv[1:]
session = ElementTree.parse(path)
extra = session.getroot().find("Extra")
if extra is None:
    extra = ElementTree.SubElement(session.getroot(), "Extra")
ui = extra.find("UI")
if ui is None:
    ui = ElementTree.SubElement(extra, "UI")
ElementTree.SubElement(ui, "Window", {"name": name, "visible": "1", "custom-ui": "1"})
session.write(path, encoding="UTF-8", xml_declaration=True)
EOF

# 4. Ardour opens the session. A run in which Ardour dies or drops its windows fails: the plug-in may be
#    what crashed it. VST_EDITOR_ATTEMPTS > 1 tries again, for looking into such a crash by hand only.
# Ardour's plug-in window is titled "Synth: NAME (by VENDOR) [VST]"; the process id on it tells this run's
# Ardour from another on the same display. It holds a GtkSocket, the socket holds the X window that Ardour's
# VST support hands the plug-in, and that one holds the plug-in's own window.
title_window() {
  xwininfo -root -tree 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "\(Synth: .* \[VST\]\)": .*/\1 \2/p' |
    while read -r id title; do
      if xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -q " = $pid\$"; then echo "$id $title"; break; fi
    done
}
editor_window() {
  xwininfo -tree -id "$1" 2>/dev/null | awk '
    /^ +0x[0-9a-f]+ / {
      indent = match($0, /0x/) - 1
      if (!top) top = indent
      if (indent != top + 6) next
      for (i = 2; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+[+-]/) { split($i, size, /[+-]/); print $1, size[1]; exit }
    }'
}
screen_width() { xwininfo -root | sed -n 's/^ *Width: //p'; }
screen_height() { xwininfo -root | sed -n 's/^ *Height: //p'; }
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
capture() { xwd -silent -id "$1" 2>/dev/null | xwdtopnm 2>/dev/null >"$2"; }
colours() { ppmhist -noheader "$1" 2>/dev/null | wc -l; }

# One run of Ardour until the editor's picture holds still: 0, or 1 with the reason in $why (Ardour killed).
show_editor() {
  (cd "$work/session" && exec setsid /usr/bin/ardour -n -a session.ardour) </dev/null >"$work/ardour.log" 2>&1 &
  pid=$!
  local deadline=$((SECONDS + limit))
  title= editor= size=
  until [ -n "$editor" ]; do
    if ! kill -0 "$pid" 2>/dev/null; then why="Ardour ended before it showed the plug-in's window:"; return 1; fi
    if [ $SECONDS -ge $deadline ]; then why="no plug-in editor in Ardour's window after ${limit}s:"; return 1; fi
    sleep 0.1
    read -r top title < <(title_window) || continue
    read -r editor size < <(editor_window "$top") || true
    if [ -n "$editor" ] && ! viewable "$editor"; then editor=; fi
  done
  # xwd captures only what lies on the screen, and Ardour places its window anywhere on it: to the top left,
  # with the pointer off it, so that no hover shows in the picture.
  xdotool windowmove "$top" 0 0 mousemove "$(($(screen_width) - 1))" "$(($(screen_height) - 1))" 2>/dev/null || true
  # The editor draws on the host's idle calls: take the first two captures 100 ms apart that agree and are
  # not all one colour, or, once the editor has had VST_EDITOR_SETTLE seconds to draw, two that agree.
  local settle=$((SECONDS + ${VST_EDITOR_SETTLE:-5}))
  capture "$editor" "$work/last.ppm" || true
  while :; do
    if [ $SECONDS -ge $deadline ]; then why="the picture of the plug-in's editor $editor did not hold still:"; return 1; fi
    sleep 0.1
    if ! capture "$editor" "$work/next.ppm"; then why="the plug-in's window $editor went away:"; return 1; fi
    if cmp -s "$work/last.ppm" "$work/next.ppm"; then
      # The editor sizes itself as it lays its page out: its size is the settled picture's.
      if [ $SECONDS -ge $settle ] || [ "$(colours "$work/next.ppm")" -gt 1 ]; then
        read -r editor size < <(editor_window "$top") || true
        return 0
      fi
    fi
    mv "$work/next.ppm" "$work/last.ppm"
  done
}

for attempt in $(seq 1 "${VST_EDITOR_ATTEMPTS:-1}"); do
  if show_editor; then break; fi
  kill -KILL -- "-$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true
  if [ "$attempt" -ge "${VST_EDITOR_ATTEMPTS:-1}" ]; then fail "$why"; fi
  pid=
done
png=$(mktemp --suffix=.png "$capture_folder/vst-editor.XXXXXX")
pnmtopng <"$work/next.ppm" >"$png" 2>/dev/null
echo "title $title"
echo "editor $editor $size"
echo "capture $png"
