-- Shared by the Lua scripts here (load it with dofile): a new session on Ardour's dummy backend with a Linux
-- VST2 instrument on one MIDI track, "Synth", the notes it plays and the export of the master bus.
--   start_engine(RATE)
--   read_notes(NOTES.txt, RATE, TAIL_SECONDS) -> the notes, the length in samples (last note's end + tail)
--   instrument_track(SESSION_DIR, SESSION_NAME, PLUGIN.so, RATE) -> the track's route, the plug-in's info
--   play_notes(ROUTE, NOTES, LENGTH, PANNER): the track to the master bus and a MIDI region with the notes
--   export_master(LENGTH, OUT_DIR, OUT_NAME): OUT_DIR/OUT_NAME.wav, then OUT_DIR/OUT_NAME.done
-- Any failure raises a Lua error (exit code 1).
local PRESET = "2673964b-9bcb-4e91-b2c5-ca75d5a7ac04" -- vst-render-f32.preset (float WAV, no dither)

function start_engine(SR)
  -- The dummy backend is hidden unless this is switched off; output auto-connect is left to the caller.
  ARDOUR.config():set_hide_dummy_backend(false)
  ARDOUR.config():set_output_auto_connect(0)
  local be = AudioEngine:set_backend("None (Dummy)", "", "")
  assert(be and not be:isnil(), "no 'None (Dummy)' backend")
  be:set_device_name("Silence")
  be:set_sample_rate(SR)
  be:set_buffer_size(512)
  assert(AudioEngine:start(false) == 0, "audio engine failed to start")
end

-- NOTES.txt: one note per line "start_seconds duration_seconds note velocity channel(0-15)".
function read_notes(notesfile, SR, tail)
  local notes, last = {}, 0
  for line in io.lines(notesfile) do
    local s, d, n, v, c = line:match("^%s*(%S+)%s+(%S+)%s+(%S+)%s+(%S+)%s+(%S+)")
    if s then
      s, d, n, v, c = tonumber(s), tonumber(d), tonumber(n), tonumber(v), tonumber(c)
      assert(s and d and n and v and c, "bad notes line: " .. line)
      notes[#notes + 1] = { s, d, n, v, c }
      last = math.max(last, s + d)
    end
  end
  assert(#notes > 0, "no notes in " .. notesfile)
  return notes, math.ceil((last + tail) * SR)
end

function instrument_track(sessdir, name, plugpath, SR)
  start_engine(SR)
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

-- PANNER: "bypass" (mono plug-in output copied to both channels at unity) or "pan" (Ardour's -3 dB centre pan).
function play_notes(route, notes, total, panner)
  local track = route:to_track()
  if panner == "bypass" then route:panner_shell():set_bypassed(true) end
  local master = Session:master_out()
  for i = 0, 1 do
    assert(route:output():audio(i):connect(master:input():audio(i):name()) == 0, "cannot connect track to master")
  end
  -- There is no Lua call to create a MIDI region, but bouncing the empty MIDI track makes an empty one.
  local region = track:bounce_range(0, total, ARDOUR.InterThreadInfo(), ARDOUR.LuaAPI.nil_proc(), false, "notes", false)
  assert(region and not region:isnil(), "could not create a MIDI region")
  local model = region:to_midiregion():midi_source(0):model()
  local bpm = Temporal.TempoMap.read():quarters_per_minute_at(Temporal.timepos_t(0))
  local tpb = 1920 -- Temporal ticks per beat
  local cmd = model:new_note_diff_command("add notes")
  for _, n in ipairs(notes) do
    local t0 = math.floor(n[1] * bpm / 60 * tpb + 0.5)
    local dt = math.max(1, math.floor(n[2] * bpm / 60 * tpb + 0.5))
    cmd:add(ARDOUR.LuaAPI.new_noteptr(n[5], Temporal.Beats.ticks(t0), Temporal.Beats.ticks(dt), n[3], n[4]))
  end
  model:apply_command(Session, cmd)
  track:playlist():add_region(region, Temporal.timepos_t(0), 1, false)
  print(string.format("notes: %d, length: %.3f s (%d samples at %d Hz)", #notes, total / Session:nominal_sample_rate(),
    total, Session:nominal_sample_rate()))
end

-- Offline (freewheeling) export. The .done file says the WAV is complete: Ardour 7.3 sometimes corrupts its
-- heap while tearing down after an export, so the caller may kill it from then on.
function export_master(total, outdir, outname)
  local ex = Session:simple_export()
  ex:set_range(0, total)
  ex:set_folder(outdir)
  ex:set_name(outname)
  assert(ex:set_preset(PRESET), "export preset not found: " .. PRESET)
  assert(ex:check_outputs(), "master bus has no outputs to export")
  assert(ex:run_export(), "export failed")
  print("rendered: " .. outdir .. "/" .. outname .. ".wav")
  io.stdout:flush()
  local done = assert(io.open(outdir .. "/" .. outname .. ".done", "w"))
  done:write(string.format("%d\n", total))
  done:close()
end
