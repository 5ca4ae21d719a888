/*
 * Each benchmark builds its inputs first and then hands two callables to RaceAgainstPeer, so
 * compiling scripts, loading Lua chunks and making the comma list stay out of both. The join races
 * share one compiled script and differ in the Lua peer alone. The split and merge races run no
 * script: they push arguments on a context's value stack and call the native's binder directly.
 * There the caller takes a count for each object it pushes and releases the object it pops.
 */
#include "framework/core/Conversions.h"
#include "framework/core/benchmarks/PeerRace.h"
#include "framework/script/ExecutableImpl.h"
#include "framework/script/Library.h"
#include "framework/script/benchmarks/LuaPeer.h"
#include "framework/script/binder/CoreLibrary.h"
#include "framework/script/testing/ScriptHarness.h"

#include <benchmark/benchmark.h>

#include <string>

// Text built from 10^4 pieces by a script calling "Join" in a loop, each step
// a new String of the text so far and the piece, against Lua 5.4 building the
// same text with `..` (also a new string each step) and with table.concat
// (one string at the end). "Split" and "Merge" of 10^5 items through their
// binders, against a Lua loop of string.find and string.sub and against
// table.concat.

namespace Vantor::VM::Detail {
namespace {

// Must equal the 10000 written out in the script and in both Lua chunks, because it is the item
// count given to the race.
constexpr int kPieces = 10000;

/// The script that appends one piece a step to a text.
Executable* BuildJoinLoop(Testing::ScriptHarness& harness) {
  // The text grows by 5 characters a step, to 50,000 at the end. As each step makes a new String,
  // about 5 * (1 + 2 + ... + 10000) = 250 million characters are written in a run.
  harness.Source(L"join.txt",
                 "String s = \"\";\n"
                 "for (Int32 i = 0; i < 10000; i++) s = Join(s, \"piece\");\n");
  Executable& executable = harness.Build(L"join.txt");
  return executable ? &executable : nullptr;
}

template <class Peer>
void RaceJoinLoop(benchmark::State& state, Peer&& peer) {
  Testing::ScriptHarness harness;
  Executable* executable = BuildJoinLoop(harness);
  if (!executable) {
    state.SkipWithError("the loop does not compile");
    return;
  }
  Benchmarks::RaceAgainstPeer(
      state, kPieces,
      [&] {
        // The context is new for each run, so its creation counts towards the script's side.
        Reference<Context> context = executable->CreateContext();
        context->Run();
        benchmark::DoNotOptimize(context->IsValid());
      },
      peer);
}

void ScriptJoinLoopAgainstLuaConcatenation(benchmark::State& state) {
  LuaPeer lua("return function() local s = '' for i = 1, 10000 do s = s .. 'piece' end return #s end");
  RaceJoinLoop(state, [&] { benchmark::DoNotOptimize(lua.CallForInteger()); });
}
BENCHMARK(ScriptJoinLoopAgainstLuaConcatenation)->UseManualTime()->Unit(benchmark::kMillisecond);

void ScriptJoinLoopAgainstLuaTableConcat(benchmark::State& state) {
  // The second argument is true for the chunks that call Lua's library, such as table.concat here,
  // and left out for the one using plain operators.
  LuaPeer lua("return function() local t = {} for i = 1, 10000 do t[i] = 'piece' end return #table.concat(t) end",
              true);
  RaceJoinLoop(state, [&] { benchmark::DoNotOptimize(lua.CallForInteger()); });
}
BENCHMARK(ScriptJoinLoopAgainstLuaTableConcat)->UseManualTime()->Unit(benchmark::kMillisecond);

constexpr int kItems = 100000;

/// The decimal numbers 0 to kItems - 1 between commas.
std::string CommaList() {
  // No comma leads or trails, so the text has 488,890 digits and 99,999 commas: 588,889
  // characters.
  std::string text;
  for (int i = 0; i < kItems; ++i) text += (i ? "," : "") + std::to_string(i);
  return text;
}

/// The core library with a context to call its natives in.
struct CoreNatives {
  CoreNatives() : library(&AquireLibrary()), environment(TBindings::Create()) {
    BindCore(*environment);
    executable = Executable::Create(Registry());
    executable->GetSourcePaths().Append(WString(L"main.txt"));
    executable->Link({}, {});
    context = executable->CreateContext();
  }
  Bindings& Registry() const { return *(*environment); }
  // Overloads are told apart by the address of their first parameter's type, so first has to come
  // from this same registry. Without a match it throws instead of returning a null to call.
  const ExternalFunction& Find(const char* name, const Type* first) const {
    for (const auto& item : Registry().GetExternalFunctions({kGlobalNamespace, Key32(name)}, 1))
      if (!item.value.parameters.Empty() && item.value.parameters[0].type == first) return item.value;
    throw std::runtime_error(name);
  }
  /// Split of text by separator through its binder: the array, with the stack's count.
  Object* Split(String& text, String& separator) {
    const ExternalFunction& split = Find("Split", Registry().GetString());
    // The binder gives back one count for each argument; without this Retain a call would use up
    // the count the caller's Reference holds.
    text.Retain();
    Push(context->GetStack(), static_cast<Object*>(&text));
    separator.Retain();
    Push(context->GetStack(), static_cast<Object*>(&separator));
    reinterpret_cast<ContextBinderEntry>(split.binder)(split, *context);
    return Pop<Object*>(context->GetStack());
  }

  // Members are destroyed in reverse order, so the context goes first and the library last, after
  // everything made while it was held.
  Reference<Object> library;
  Reference<TBindings> environment;
  Reference<ExecutableImpl> executable;
  Reference<Context> context;
};

void SplitHundredThousandItems(benchmark::State& state) {
  CoreNatives core;
  const std::string list = CommaList();
  Reference<String> text(new (Heap{}) String(WString(ToWString(CStringView(list.c_str())).GetView())));
  Reference<String> comma(new (Heap{}) String(WStringView(L",")));
  // The last item has no comma after it and is added after the loop. For "0,1,2" the loop stores
  // two items and leaves start at 5, which is still within #s = 5, so "2" becomes the third.
  LuaPeer lua(
      "return function(s) local t, n, start = {}, 0, 1 "
      "while true do local i = string.find(s, ',', start, true) if not i then break end "
      "n = n + 1 t[n] = string.sub(s, start, i - 1) start = i + 1 end "
      "if start <= #s then n = n + 1 t[n] = string.sub(s, start) end return n end",
      true);
  Benchmarks::RaceAgainstPeer(
      state, kItems, [&] { core.Split(*text, *comma)->ReleaseSingleThread(); },
      [&] {
        lua_State* peer = lua.PushFunction();
        lua_pushlstring(peer, list.data(), list.size());
        lua_call(peer, 1, 1);
        benchmark::DoNotOptimize(lua_tointeger(peer, -1));
        // The call replaced the function and its argument with one result; popping it keeps the
        // Lua stack level from pass to pass.
        lua_pop(peer, 1);
      });
}
BENCHMARK(SplitHundredThousandItems)->UseManualTime()->Unit(benchmark::kMillisecond);

void MergeHundredThousandItems(benchmark::State& state) {
  CoreNatives core;
  const std::string list = CommaList();
  Reference<String> text(new (Heap{}) String(WString(ToWString(CStringView(list.c_str())).GetView())));
  Reference<String> comma(new (Heap{}) String(WStringView(L",")));
  Object* items = core.Split(*text, *comma);
  const Type* strings = core.Registry().GetTypes({kGlobalNamespace, Key32("Array@String")}, 1)[0].Get();
  const ExternalFunction& merge = core.Find("Merge", strings);
  ValueStack& stack = core.context->GetStack();
  // The numbers become strings once, when the chunk is loaded; the returned function only joins
  // them.
  LuaPeer lua(
      "local t = {} for i = 0, 99999 do t[i + 1] = tostring(i) end "
      "return function() return #table.concat(t, ',') end",
      true);
  Benchmarks::RaceAgainstPeer(
      state, kItems,
      [&] {
        // Gives the binder a count of its own to use up, so that the array outlives the pass and
        // can be merged again.
        items->RetainSingleThread();
        Push(stack, items);
        comma->Retain();
        Push(stack, static_cast<Object*>(comma.Get()));
        // This binder takes the stack alone, unlike that of "Split", which also needs its function
        // and the context; the cast has to match the kind of native.
        reinterpret_cast<FastBinderEntry>(merge.binder)(stack);
        Pop<Object*>(stack)->Release();
      },
      [&] { benchmark::DoNotOptimize(lua.CallForInteger()); });
  // Gives back the count that came with the array from Split, which no Reference holds.
  items->ReleaseSingleThread();
}
BENCHMARK(MergeHundredThousandItems)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Vantor::VM::Detail
