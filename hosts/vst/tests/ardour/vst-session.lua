-- Shared by vst-render.lua and vst-editor.lua (load it with dofile): a new session on Ardour's
-- dummy backend with a Linux VST2 instrument on one MIDI track, "Synth".
--   instrument_track(SESSION_DIR, SESSION_NAME, PLUGIN.so, RATE) -> the track's route, the plug-in's info
-- Any failure raises a Lua error (exit code 1).
function instrument_track(sessdir, name, plugpath, SR)
  -- The dummy backend is hidden unless this is switched off; output auto-connect is left to the caller.
  ARDOUR.config():set_hide_dummy_backend(false)
  ARDOUR.config():set_output_auto_connect(0)
  local be = AudioEngine:set_backend("None (Dummy)", "", "")
  assert(be and not be:isnil(), "no 'None (Dummy)' backend")
  be:set_device_name("Silence")
  be:set_sample_rate(SR)
  be:set_buffer_size(512)
  assert(AudioEngine:start(false) == 0, "audio engine failed to start")
  assert(create_session(sessdir, name, SR), "create_session failed")

  -- Find the plug-in in the VST2 cache written by ardour-vst-scanner (luasession does not scan by itself).
  local pi
  for p in ARDOUR.LuaAPI.list_plugins():iter() do
    if p.type == ARDOUR.PluginType.LXVST and p.path == plugpath then pi = p end
  end
  assert(pi, "VST2 plug-in not in Ardour's plug-in cache: " .. plugpath)
  print(string.format("plugin: %s (id %s, %s)", pi.name, pi.unique_id, pi.category))

  -- strict_io=false: with strict I/O, Ardour 7.3 intermittently aborts ("Port already exists").
  local tl = Session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
    ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), false, pi, nil, nil, 1, "Synth",
    ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
  assert(tl:size() == 1, "new_midi_track failed")
  local route = tl:front()
  assert(not route:the_instrument():isnil(), "instrument was not added to the track")
  return route, pi
end
