// A key typed into a multi-line field of 60,000 characters, as a share of
// the 25 ms tick ("tick_share"): the key press and its character delivered
// to the edited object, the text rebuilt, the perform heard by an owner and
// the undo record of both whole texts compressed. "history_bytes_per_key" is
// what 100 keys add to the undo history, per key; "heap_calls_per_key" and
// "framework_calls_per_key" count the C heap and standard-allocator calls of
// those keys.

#include "framework/core/Dynamic.h"
#include "framework/core/Flags.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MsgType.h"
#include "framework/gui/library/MultiLineText.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/widgets/TextEditBehaviour.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace Vantor::GLX {
namespace {

using Data::Detail::Setter;

constexpr unsigned int kCharacters = 60000;
constexpr int kWatchedKeys = 100;

/// An active multi-line edit of lines of prose, the caret in the middle.
class Scene {
 public:
  Scene() {
    object->SetParent(*owner);
    Setter<Text>::Set(*object, Key32(), *new (Vantor::Heap{}) MultiLineText());
    const wchar_t* const line = L"The quick brown fox jumps over the lazy dog, 0123456789.\n";
    WString text;
    while (text.GetSize() < kCharacters) text.Append(line[text.GetSize() % 57]);
    SetText(*object, std::move(text), Key32());
    SetDelegate<TransactionMsg>(*owner, [this](Object&, TransactionMsg&) { return ++heard > 0; });
    behaviour = &CreateTextEditBehaviour(*object);
    behaviour->Activate();
    behaviour->SetCaret(kCharacters / 2, false);
    Setter<System::KeyCode>::Set(key, Property::kKeycode, System::kKeyX);
    Setter<Flags<std::uint8_t>>::Set(key, Property::kModifiers, Flags<std::uint8_t>(0));
  }

  void Type() {
    object->Emit(key);
    Data::Dynamic properties;
    Setter<wchar_t>::Set(properties, Property::kCharacter, L'x');
    Event::Emit(*object, MsgID::kKeyCharacter, std::move(properties));
  }

  Reference<Object> owner{new (Vantor::Heap{}) Object()};
  Reference<Object> object{new (Vantor::Heap{}) Object()};
  TextEditBehaviour* behaviour = nullptr;
  Event key{MsgID::kKeyDown};
  long heard = 0;
};

void KeyIntoSixtyThousandCharacters(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  Scene scene;
  for (auto _ : state) scene.Type();
  if (scene.heard < static_cast<long>(state.iterations())) state.SkipWithError("a key reported no change");
  Vantor::Testing::SetTickShare(state);
  scene.behaviour->Reset();
  Vantor::Testing::AudioThreadCounter counter;
  for (int i = 0; i < kWatchedKeys; ++i) scene.Type();
  counter.Stop();
  state.counters["history_bytes_per_key"] = scene.behaviour->GetByteSize() / static_cast<double>(kWatchedKeys);
  state.counters["heap_calls_per_key"] = counter.GetHeapCalls() / static_cast<double>(kWatchedKeys);
  state.counters["framework_calls_per_key"] = counter.GetFrameworkCalls() / static_cast<double>(kWatchedKeys);
}
BENCHMARK(KeyIntoSixtyThousandCharacters)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::GLX
