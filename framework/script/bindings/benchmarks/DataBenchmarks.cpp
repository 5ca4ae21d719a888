/*
 * Races script-side stores and restores, and the copy of a store between contexts, against plain
 * native copies of the same amount of data. The benchmarks share one Environment, built on first
 * use, that holds the bindings, a linked executable and two contexts made from it. A store or
 * restore benchmark first instantiates the template function for its argument types; each run then
 * makes a fresh byte array, pushes it and 16 arguments on the context's value stack and calls the
 * binder. The pushes have to follow the instantiated signature in order and type.
 */
#include "framework/core/benchmarks/PeerRace.h"
#include "framework/script/ExecutableImpl.h"
#include "framework/script/Library.h"
#include "framework/script/binder/CoreLibrary.h"
#include "framework/script/binder/DynamicArray.h"
#include "framework/script/bindings/DataVM.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

// "Data::Store" and "Data::Restore" of 10^4 values through their binders,
// 16 values a call (a native's arguments share the value stack), against
// memcpy of the same bytes: Float32 alone takes the fast form (one block per
// call), a mix of Float32, UInt8, ObjectOf@Int32 and Int32 the generic one.
// And the copy of a store of 10^4 Float32 boxes into another context, as a
// script thread's argument crosses, against copying 10^4 references.

namespace Vantor::VM::Detail {
namespace {

using Bytes = DynamicArray<unsigned char>;

// Keep kValues a multiple of kPerCall: the loops step by 16 and index whole groups, so 10000 / 16
// = 625 calls end exactly at value 9999. kPerCall must itself divide by 4, as the mixed benchmarks
// push groups of four types.
constexpr unsigned int kValues = 10000;
constexpr unsigned int kPerCall = 16;

struct Environment {
  Environment() : library(&AquireLibrary()), environment(TBindings::Create()) {
    // The order matters: the core and data bindings come first, since the array instantiation and
    // the box lookup below read what they registered, and the executable is linked before it
    // creates its contexts.
    BindCore(*environment);
    DataVM::Bind(*environment);
    Bindings& registry = *environment;
    const Type* const bytes[] = {registry.GetUInt8()};
    byteArray = environment->InstantiateTemplateType({kGlobalNamespace, Key32("Array")}, ViewOf(bytes));
    box = registry.GetTypes({kGlobalNamespace, Key32("ObjectOf@Int32")}, 1)[0].Get();
    executable = Executable::Create(registry);
    executable->GetSourcePaths().Append(WString(L"main.txt"));
    executable->Link({}, {});
    context = executable->CreateContext();
    target = executable->CreateContext();
  }

  /// The function the template makes for the byte array and values.
  const ExternalFunction& Instantiate(const char* name, const std::vector<Argument>& values) {
    // The byte array is parameter 0, so the values start at parameter 1, which is where the search
    // below begins comparing.
    std::vector<Argument> arguments{Argument(byteArray)};
    arguments.insert(arguments.end(), values.begin(), values.end());
    const Key32 data("Data");
    const ArrayViewOfType<const Argument> view(arguments.data(), static_cast<unsigned int>(arguments.size()));
    for (const auto& entry : environment->GetTemplateFunctions({data, Key32(name)}))
      entry.value.instantiator(*environment, data, name, {}, view);
    const Bindings& registry = *environment;
    // A match needs the same parameter count and the same first and last value types; the types
    // between are not compared. 16 floats and the mix both give 17 parameters but differ in the
    // last one, Float32 against Int32. A new value set needs a difference in one of these three as
    // well, and values must not be empty.
    for (const auto& entry : registry.GetExternalFunctions({data, Key32(name)}, 1))
      if (entry.value.parameters.GetSize() == arguments.size() && entry.value.parameters[1].type == values[0].type &&
          entry.value.parameters[entry.value.parameters.GetSize() - 1].type == values.back().type)
        return entry.value;
    // No match means the bindings and this benchmark disagree on the signature, and there is no
    // function to return a reference to.
    std::abort();
  }

  // Members are destroyed in reverse order, so the contexts go before the executable, the
  // executable before the bindings, and the library last.
  Reference<Object> library;
  Reference<TBindings> environment;
  const Type* byteArray = nullptr;
  const Type* box = nullptr;
  Reference<ExecutableImpl> executable;
  Reference<Context> context;
  Reference<Context> target;
};

// The static is built by the first benchmark that asks and then shared, so instantiated functions
// and the context's stack carry over from one benchmark to the next.
Environment& Get() {
  static Environment environment;
  return environment;
}

// Calls the binder directly, without running script code. The cast holds only for functions whose
// binder has the ContextBinderEntry signature, and the arguments must already lie on this same
// context's stack.
void Call(const ExternalFunction& function, Context& context) {
  reinterpret_cast<ContextBinderEntry>(function.binder)(function, context);
}

void StoreFloats(benchmark::State& state) {
  Environment& setup = Get();
  const Bindings& registry = *setup.environment;
  const std::vector<Argument> floats(kPerCall, Argument(registry.GetFloat32()));
  const ExternalFunction& store = setup.Instantiate("Store", floats);
  std::vector<float> values(kValues, 1.25f);
  std::vector<unsigned char> copied(kValues * sizeof(float));
  ValueStack& stack = setup.context->GetStack();
  Benchmarks::RaceAgainstPeer(
      state, kValues * sizeof(float),
      [&] {
        // A new array for each run, so its growth from empty is part of the run, while the peer
        // writes into storage allocated once up front.
        Reference<Object> array = setup.byteArray->factory(*setup.context, *setup.byteArray);
        for (unsigned int at = 0; at < kValues; at += kPerCall) {
          // The pushed pointer carries a count of its own; the local reference keeps the array
          // alive across all 625 calls.
          array->Retain();
          Push(stack, array.Get());
          for (unsigned int i = 0; i < kPerCall; ++i) Push(stack, values[at + i]);
          Call(store, *setup.context);
        }
        benchmark::DoNotOptimize(static_cast<Bytes&>(*array).GetSize());
      },
      [&] {
        for (unsigned int at = 0; at < kValues; at += kPerCall)
          std::memcpy(copied.data() + at * sizeof(float), &values[at], kPerCall * sizeof(float));
        benchmark::DoNotOptimize(copied.data());
      });
}
BENCHMARK(StoreFloats)->UseManualTime()->Unit(benchmark::kMicrosecond);

/// Float32, UInt8, a box and Int32, four times a call: 40 bytes stored.
std::vector<Argument> MixedValues(const Environment& setup) {
  const Bindings& registry = *setup.environment;
  std::vector<Argument> mixed;
  for (unsigned int i = 0; i < kPerCall / 4; ++i) {
    mixed.push_back(Argument(registry.GetFloat32()));
    mixed.push_back(Argument(registry.GetUInt8()));
    mixed.push_back(Argument(setup.box));
    mixed.push_back(Argument(registry.GetInt32()));
  }
  return mixed;
}

void StoreMixed(benchmark::State& state) {
  Environment& setup = Get();
  const ExternalFunction& store = setup.Instantiate("Store", MixedValues(setup));
  Reference<Object> box = setup.box->factory(*setup.context, *setup.box);
  ValueStack& stack = setup.context->GetStack();
  // One group is 4 (Float32) + 1 (UInt8) + 4 (the box's Int32) + 4 (Int32) = 13 bytes. Four groups
  // make 52 bytes a call, and 625 calls make the 32,500 bytes the peer copies.
  constexpr unsigned int kBytesPerCall = (kPerCall / 4) * 13;
  std::vector<unsigned char> source(kValues / kPerCall * kBytesPerCall, 7);
  std::vector<unsigned char> copied(source.size());
  Benchmarks::RaceAgainstPeer(
      state, static_cast<std::int64_t>(source.size()),
      [&] {
        Reference<Object> array = setup.byteArray->factory(*setup.context, *setup.byteArray);
        for (unsigned int at = 0; at < kValues; at += kPerCall) {
          array->Retain();
          Push(stack, array.Get());
          for (unsigned int i = 0; i < kPerCall / 4; ++i) {
            Push(stack, 1.5f);
            // Push takes its type from the argument, so the cast is needed: a bare 2 would go on
            // the stack as an int.
            Push(stack, static_cast<unsigned char>(2));
            // One box serves every call, so each push adds a count for the pointer it puts on the
            // stack.
            box->Retain();
            Push(stack, box.Get());
            Push(stack, 3);
          }
          Call(store, *setup.context);
        }
        benchmark::DoNotOptimize(static_cast<Bytes&>(*array).GetSize());
      },
      [&] {
        for (std::size_t at = 0; at < source.size(); at += kBytesPerCall)
          std::memcpy(copied.data() + at, source.data() + at, kBytesPerCall);
        benchmark::DoNotOptimize(copied.data());
      });
}
BENCHMARK(StoreMixed)->UseManualTime()->Unit(benchmark::kMicrosecond);

/// An array holding count bytes of filler.
Reference<Object> FilledArray(Environment& setup, unsigned int count) {
  Reference<Object> array = setup.byteArray->factory(*setup.context, *setup.byteArray);
  std::memset(static_cast<Bytes&>(*array).Extend(count), 0, count);
  return array;
}

void RestoreFloats(benchmark::State& state) {
  Environment& setup = Get();
  const Bindings& registry = *setup.environment;
  // Restore writes to its arguments, so they are declared by address and the pushes below pass
  // pointers to variables.
  const std::vector<Argument> floats(kPerCall, Argument(registry.GetFloat32(), 1));
  const ExternalFunction& restore = setup.Instantiate("Restore", floats);
  float variables[kPerCall] = {};
  std::vector<unsigned char> source(kValues * sizeof(float), 1);
  std::vector<float> copied(kValues);
  ValueStack& stack = setup.context->GetStack();
  Benchmarks::RaceAgainstPeer(
      state, kValues * sizeof(float),
      [&] {
        // Sized to what the calls read in total: 625 calls of 16 floats are 40,000 bytes. It is
        // rebuilt for every run, so each run starts with all its bytes present.
        Reference<Object> array = FilledArray(setup, kValues * sizeof(float));
        for (unsigned int at = 0; at < kValues; at += kPerCall) {
          array->Retain();
          Push(stack, array.Get());
          // The cast makes Push see a plain address instead of a float pointer. All calls write
          // the same 16 variables; only the last call's values remain.
          for (float& variable : variables) Push(stack, static_cast<void*>(&variable));
          Call(restore, *setup.context);
        }
        benchmark::DoNotOptimize(variables);
      },
      [&] {
        for (unsigned int at = 0; at < kValues; at += kPerCall)
          std::memcpy(&copied[at], source.data() + at * sizeof(float), kPerCall * sizeof(float));
        benchmark::DoNotOptimize(copied.data());
      });
}
BENCHMARK(RestoreFloats)->UseManualTime()->Unit(benchmark::kMicrosecond);

void RestoreMixed(benchmark::State& state) {
  Environment& setup = Get();
  std::vector<Argument> mixed = MixedValues(setup);
  // Same types as in StoreMixed, switched to by-address before the instantiation, which reads the
  // flag from these arguments.
  for (Argument& argument : mixed) argument.byAddress = 1;
  const ExternalFunction& restore = setup.Instantiate("Restore", mixed);
  constexpr unsigned int kBytesPerCall = (kPerCall / 4) * 13;
  const unsigned int total = kValues / kPerCall * kBytesPerCall;
  float floats[kPerCall / 4] = {};
  unsigned char flags[kPerCall / 4] = {};
  int ints[kPerCall / 4] = {};
  Object* boxes[kPerCall / 4];
  // Each slot is a raw owning pointer, as a script variable would be: the extra Retain leaves one
  // count behind when made goes out of scope.
  for (Object*& box : boxes) {
    Reference<Object> made = setup.box->factory(*setup.context, *setup.box);
    made->Retain();
    box = made.Get();
  }
  std::vector<unsigned char> source(total, 1);
  std::vector<unsigned char> copied(total);
  ValueStack& stack = setup.context->GetStack();
  Benchmarks::RaceAgainstPeer(
      state, total,
      [&] {
        Reference<Object> array = FilledArray(setup, total);
        for (unsigned int at = 0; at < kValues; at += kPerCall) {
          array->Retain();
          Push(stack, array.Get());
          for (unsigned int i = 0; i < kPerCall / 4; ++i) {
            Push(stack, static_cast<void*>(&floats[i]));
            Push(stack, static_cast<void*>(&flags[i]));
            Push(stack, static_cast<void*>(&boxes[i]));
            Push(stack, static_cast<void*>(&ints[i]));
          }
          Call(restore, *setup.context);
        }
        benchmark::DoNotOptimize(ints);
      },
      [&] {
        for (unsigned int at = 0; at < total; at += kBytesPerCall)
          std::memcpy(copied.data() + at, source.data() + at, kBytesPerCall);
        benchmark::DoNotOptimize(copied.data());
      });
  // Releases what the slots hold now, not the boxes made above: the calls were given the slots'
  // addresses and may have replaced the pointers.
  for (Object* box : boxes) box->Release();
}
BENCHMARK(RestoreMixed)->UseManualTime()->Unit(benchmark::kMicrosecond);

void CopyStoreIntoAnotherContext(benchmark::State& state) {
  Environment& setup = Get();
  const Bindings& registry = *setup.environment;
  const Type& storeType = *registry.GetTypeByRTTID(Data::Dynamic::kObjectType.GetTypeIndex());
  Reference<Object> store = storeType.factory(*setup.context, storeType);
  auto& source = static_cast<Data::Dynamic&>(*store);
  // Distinct keys 0 to 9999 keep every box as an entry of its own; a repeated key would shrink the
  // store below kValues.
  for (unsigned int i = 0; i < kValues; ++i) Data::Detail::Setter<float>::Set(source, Key32(i), 0.5f);
  std::vector<Reference<Object>> references(kValues);
  // The size passed here is a number of values, not of bytes as in the races above.
  Benchmarks::RaceAgainstPeer(
      state, kValues,
      [&] {
        Reference<Object> copy(storeType.threadSafeCopy(*setup.target, *store, storeType));
        benchmark::DoNotOptimize(static_cast<Data::Dynamic&>(*copy).GetSize());
      },
      [&] {
        unsigned int i = 0;
        for (const auto& entry : source.GetEntries()) references[i++] = entry.value;
        benchmark::DoNotOptimize(references.data());
        // Dropping the references inside the run makes the peer pay for releasing them, as the
        // other side does when copy goes out of scope, and leaves the slots empty for the next
        // run.
        for (auto& reference : references) reference = Reference<Object>();
      });
}
BENCHMARK(CopyStoreIntoAnotherContext)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::VM::Detail
