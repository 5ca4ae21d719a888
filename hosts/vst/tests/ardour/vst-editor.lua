-- A saved Ardour 7 session with a Linux VST2 instrument on a MIDI track, for vst-editor.sh to open in Ardour.
-- Usage: ardour7-lua vst-editor.lua SESSION_DIR PLUGIN.so RATE
-- Writes SESSION_DIR/session.ardour, then prints "ids: ROUTE PROCESSOR" (the track's and the plug-in's ids,
-- which name the plug-in's window in the session's window states). Any failure raises a Lua error (exit code 1).
local sessdir, plugpath = arg[1], arg[2]
local SR = tonumber(arg[3] or "44100")
assert(sessdir and plugpath, "missing arguments")
dofile((debug.getinfo(1, "S").source:match("^@(.*/)") or "") .. "vst-session.lua")

local route = instrument_track(sessdir, "session", plugpath, SR)
assert(Session:save_state("", false, false, false, false, false) == 0, "the session was not saved")
print(string.format("ids: %s %s", route:to_stateful():id():to_s(), route:the_instrument():to_stateful():id():to_s()))
io.stdout:flush()
-- The Lua GC would free the route after the session is gone.
route = nil
collectgarbage()
close_session()
