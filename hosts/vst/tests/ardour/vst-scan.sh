# Sourced by vst-render.sh and vst-editor.sh.
# vst_scan PLUGIN.so WORK_DIR SECONDS: a private Ardour config and plug-in cache in WORK_DIR (XDG_CONFIG_HOME
# and XDG_CACHE_HOME are exported, so nothing of the user's Ardour setup is read or changed), with the plug-in
# scanned into the cache. Returns 1 with the scanner's log on stderr when the scanner rejects the plug-in.
vst_scan() {
  local plugin=$1 work=$2 limit=$3
  export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
  mkdir -p "$XDG_CONFIG_HOME/ardour7" "$XDG_CACHE_HOME"
  # ardour7-lua only reads the scanner's cache; the scanner exits 0 even when the plug-in fails, so read
  # what it prints.
  LD_LIBRARY_PATH=/usr/lib/ardour7${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH} \
    timeout "$limit" /usr/lib/ardour7/ardour-vst-scanner -f "$plugin" >"$work/scan.log" 2>&1 || true
  if ! grep -q '^\[Info\]: Found Plugin' "$work/scan.log"; then
    echo "$(basename "$0" .sh): ardour-vst-scanner rejected $plugin:" >&2; cat "$work/scan.log" >&2; return 1
  fi
  # Ardour ignores a cache entry that is not newer than the plug-in file, as happens when the plug-in was
  # built in the same second: date the entry 2 s after the plug-in.
  touch -d "@$(( $(stat -c %Y "$plugin") + 2 ))" "$XDG_CACHE_HOME"/ardour7/vst/*.v2i
}
