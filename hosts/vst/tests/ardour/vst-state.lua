-- A saved Ardour 7 session with a Linux VST2 instrument, and its render once Ardour opens it again.
-- Usage: ardour7-lua vst-state.lua save SESSION_DIR PLUGIN.so NOTES.txt RATE TAIL_SECONDS PARAMETER VALUE
--          The instrument on a track playing NOTES.txt (see vst-session.lua), its parameter PARAMETER (an index)
--          set to VALUE (0-1), saved as SESSION_DIR/state.ardour; the length in samples goes to SESSION_DIR/state.done.
--        ardour7-lua vst-state.lua render SESSION_DIR RATE SAMPLES OUT_DIR OUT_NAME
--          The saved session opened and its master bus exported as in vst-render.lua.
-- Writes OUT_DIR/OUT_NAME.done (save: SESSION_DIR/state.done) once done, then waits to be killed: Ardour 7.3
-- sometimes corrupts its heap tearing a session down. Any failure raises a Lua error (exit code 1).
local mode, sessdir = arg[1], arg[2]
assert(mode and sessdir, "missing arguments")
dofile((debug.getinfo(1, "S").source:match("^@(.*/)") or "") .. "vst-session.lua")

if mode == "save" then
  local plugpath, notesfile = arg[3], arg[4]
  local SR, tail, parameter, value = tonumber(arg[5]), tonumber(arg[6]), tonumber(arg[7]), tonumber(arg[8])
  assert(plugpath and notesfile and SR and tail and parameter and value, "missing arguments")
  local notes, total = read_notes(notesfile, SR, tail)
  local route = instrument_track(sessdir, "state", plugpath, SR)
  play_notes(route, notes, total, "bypass")
  assert(ARDOUR.LuaAPI.set_processor_param(route:the_instrument(), parameter, value), "no parameter " .. parameter)
  assert(Session:save_state("", false, false, false, false, false) == 0, "the session was not saved")
  local done = assert(io.open(sessdir .. "/state.done", "w"))
  done:write(string.format("%d\n", total))
  done:close()
elseif mode == "render" then
  local SR, total, outdir, outname = tonumber(arg[3]), tonumber(arg[4]), arg[5], arg[6]
  assert(SR and total and outdir and outname, "missing arguments")
  start_engine(SR)
  assert(load_session(sessdir, "state"), "the session did not open")
  export_master(total, outdir, outname)
else
  error("unknown mode " .. mode)
end
sleep(300)
