/*
 * Times the same block of script work in native code and in Lua and reports the two as ratios. One
 * Rig holds the streams and objects for both: Block receives it directly, the Lua functions reach
 * it through g_rig. Both sides write to the same output stream, so each clears it at the start of
 * a block. The two batches run back to back in every iteration and are timed separately, since the
 * framework's own figure covers both.
 */
#include "audio/network/PacketId.h"
#include "instrument/script/Events.h"
#include "instrument/script/Tables.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <chrono>

// A processor script's block as the library runs it: 128 events read from
// the input, each transposed and inserted into the output, then a table
// reader and an LFO lookup read once. share_of_block is its time over a
// 128-frame block at 44.1 kHz (2.90 ms); peer_ratio is the time of the same
// loop in Lua 5.4, over C functions on the same records, over ours.

namespace {

using NodalVM::AccessData;
using NodalVM::Event;
using NodalVM::EventStreamWrapper;

constexpr double kBlockSeconds = 128.0 / 44100.0;

struct Rig {
  Rig() {
    EventStreamWrapper::ReserveOutput(output);
    // Gives 128 events, one per offset from 0 to 127. Trigger and release of a pair share
    // identifier and number: for i = 5 they lie at offsets 5 and 69, both with 0x8005 and 5.
    for (std::uint16_t i = 0; i < 64; ++i) {
      input.Insert(Nodal::ControlEvent::Make(Nodal::kEventTypeControlTrigger, i, 0x8000u | i, i, 1.0f));
      input.Insert(Nodal::ControlEvent::Make(Nodal::kEventTypeControlRelease, 64 + i, 0x8000u | i, i, 0.0f));
    }
    table.SetValue(32, {0, 0.5f});
    lookup.SetRange(0.5f, 0.5f);
  }

  Nodal::EventStream input;
  Nodal::EventStream output;
  Nodal::KeyboardState keys;
  // Members are initialised in declaration order, so keys, table and lfo must stay above their
  // users. As access holds the address of keys, a copied Rig would point into its source.
  AccessData access{&keys, 128};
  DSP::Table table;
  NodalVM::TableReader reader{table, true};
  NodalVM::LFO lfo;
  NodalVM::LFO::Lookup lookup{lfo};
  int block = 0;
};

float Block(Rig& rig) {
  rig.output.OnClear();
  EventStreamWrapper::Iterator it(rig.input);
  Event* event = nullptr;
  while (it.Next(event)) {
    event->ivalue += 12;
    EventStreamWrapper::Insert(rig.output, &rig.access, *event);
  }
  // Next leaves the last event in the pointer, and the loop's end does not release it. The test
  // covers a stream that yields none.
  if (event) event->Release();
  float table = 0.0f;
  float lfo = 0.0f;
  rig.reader.Read(rig.block, table);
  rig.lookup.Read(static_cast<float>(rig.block) / 64.0f, lfo);
  // Carries on across batches; the LFO position is 0 for the first block and 64 / 64 = 1.0 for the
  // 65th.
  ++rig.block;
  return table + lfo;
}

// A Lua C function receives only the lua_State, so the Rig is passed through this global. It is
// valid only while BM_ScriptBlock runs.
Rig* g_rig = nullptr;

// The Lua peer's C functions: the same stream, keyboard state and objects.
int LuaCount(lua_State* lua) {
  lua_pushinteger(lua, g_rig->input.GetCount());
  return 1;
}

int LuaGet(lua_State* lua) {
  const auto i = static_cast<unsigned int>(lua_tointeger(lua, 1));
  // The cast holds because Rig inserts nothing but ControlEvent records.
  const auto& record = static_cast<const Nodal::ControlEvent&>(g_rig->input.GetEvent(i));
  lua_pushinteger(lua, record.type);
  lua_pushinteger(lua, record.offset);
  lua_pushinteger(lua, record.number);
  lua_pushnumber(lua, record.value);
  // The number of pushed values Lua takes as results; their order matches both the script's locals
  // and LuaInsert's arguments.
  return 4;
}

int LuaInsert(lua_State* lua) {
  Event event;
  event.type = static_cast<std::uint8_t>(lua_tointeger(lua, 1));
  event.position = static_cast<std::int32_t>(lua_tointeger(lua, 2));
  event.ivalue = static_cast<std::int32_t>(lua_tointeger(lua, 3));
  event.fvalue = static_cast<float>(lua_tonumber(lua, 4));
  EventStreamWrapper::Insert(g_rig->output, &g_rig->access, event);
  return 0;
}

int LuaClear(lua_State*) {
  g_rig->output.OnClear();
  return 0;
}

int LuaRead(lua_State* lua) {
  float value = 0.0f;
  g_rig->reader.Read(static_cast<std::int32_t>(lua_tointeger(lua, 1)), value);
  lua_pushnumber(lua, value);
  return 1;
}

int LuaLookup(lua_State* lua) {
  float value = 0.0f;
  g_rig->lookup.Read(static_cast<float>(lua_tonumber(lua, 1)), value);
  lua_pushnumber(lua, value);
  return 1;
}

// The chunk returns a function, so compiling happens once, outside the timing. In Lua, / divides
// as floating point even for integers, matching the cast in Block.
constexpr const char* kLuaBlock =
    "return function(block)\n"
    "  clear()\n"
    "  for i = 0, count() - 1 do\n"
    "    local t, o, n, v = get(i)\n"
    "    insert(t, o, n + 12, v)\n"
    "  end\n"
    "  return read(block) + lookup(block / 64)\n"
    "end\n";

void BM_ScriptBlock(benchmark::State& state) {
  Rig rig;
  g_rig = &rig;
  lua_State* lua = luaL_newstate();
  luaL_openlibs(lua);
  lua_register(lua, "count", &LuaCount);
  lua_register(lua, "get", &LuaGet);
  lua_register(lua, "insert", &LuaInsert);
  lua_register(lua, "clear", &LuaClear);
  lua_register(lua, "read", &LuaRead);
  lua_register(lua, "lookup", &LuaLookup);
  luaL_dostring(lua, kLuaBlock);
  // Pops the function the chunk returned and keeps it in the registry, safe from collection.
  const int function = luaL_ref(lua, LUA_REGISTRYINDEX);

  // Large enough that the clock reads weigh little against the work between them.
  constexpr int kBlocks = 1000;
  double ours = 0.0;
  double peer = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kBlocks; ++i) benchmark::DoNotOptimize(Block(rig));
    const auto middle = std::chrono::steady_clock::now();
    for (int i = 0; i < kBlocks; ++i) {
      // lua_call consumes the function and its argument, so the function is pushed anew for each
      // block; the pop below keeps the stack level.
      lua_rawgeti(lua, LUA_REGISTRYINDEX, function);
      lua_pushinteger(lua, i);
      lua_call(lua, 1, 1);
      benchmark::DoNotOptimize(lua_tonumber(lua, -1));
      lua_pop(lua, 1);
    }
    const auto end = std::chrono::steady_clock::now();
    ours += std::chrono::duration<double>(middle - start).count();
    peer += std::chrono::duration<double>(end - middle).count();
  }
  const double blocks = static_cast<double>(state.iterations()) * kBlocks;
  // For example, 0.029 s over 1000 blocks is 29 µs a block, a share of about 0.01.
  state.counters["share_of_block"] = ours / blocks / kBlockSeconds;
  state.counters["peer_ratio"] = peer / ours;
  // Both loops insert through the same access, so this is not a count for one side.
  state.counters["dropped"] = rig.access.dropped;
  luaL_unref(lua, LUA_REGISTRYINDEX, function);
  lua_close(lua);
  // The Rig is a local, so the pointer must not outlive this call.
  g_rig = nullptr;
}
BENCHMARK(BM_ScriptBlock)->Unit(benchmark::kMillisecond);

}  // namespace

