// A menu of 1,000 entries 20 tall: one DragOver of its popup's drag, which
// clears "hover" below the content and marks the entry under the pointer,
// as every pointer move of the drag does; and one typed letter that only the
// last entry starts with, which reads every entry's text and scrolls to it.
// "tick_share" is the share of the 25 ms main-thread tick one message takes,
// "heap_calls" the heap calls of one more.

#include "framework/core/Address.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Tuple.h"
#include "framework/core/TypeIndex.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/MenuImpl.h"
#include "framework/gui/widgets/Window.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>

namespace Vantor::GLX {
namespace {

constexpr unsigned int kEntries = 1000;
constexpr float kEntryHeight = 20;

/// kEntries entries "Entry", the last "Last", placed by hand: no layout runs.
Reference<MenuImpl> MakeMenu() {
  Reference<MenuImpl> menu(new (Vantor::Heap{}) MenuImpl());
  for (unsigned int i = 0; i < kEntries; ++i) {
    Object& entry = menu->AddItem(i + 1 < kEntries ? L"Entry" : L"Last", Text::kClipNone);
    entry.SetRect({0, i * kEntryHeight, 100, kEntryHeight});
  }
  // The pointer of the window it is in (the null window) lies inside the first entry.
  const Point& mouse = menu->GetWindow().GetMousePosition();
  menu->GetContent().SetRect({mouse.x - 10, mouse.y - 10, 100, kEntries * kEntryHeight});
  return menu;
}

/// Emits msg from from, timed, then once more counted; the focus is
/// dropped before each, so every run starts from no focused entry.
void Measure(benchmark::State& state, Object& from, Msg& msg) {
  for (auto _ : state) {
    Core::desktop->ResetFocus();
    from.Emit(msg);
  }
  Vantor::Testing::SetTickShare(state);
  Core::desktop->ResetFocus();
  Vantor::Testing::AudioThreadCounter counter;
  from.Emit(msg);
  counter.Stop();
  state.counters["heap_calls"] = counter.GetHeapCalls();
}

void DragOverA1000EntryMenu(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  const Reference<MenuImpl> menu = MakeMenu();
  Reference<Object> dragged(new (Vantor::Heap{}) Object());
  using MenuPointer = ObjectOf<Object*>;
  using DragData = ObjectOf<Tuple<Key32, Reference<Vantor::Object>>>;
  Reference<Vantor::Object> pointer(new (Vantor::Heap{}) MenuPointer(menu.Get()));
  Reference<Vantor::Object> data(new (Vantor::Heap{}) DragData(
      Tuple<Key32, Reference<Vantor::Object>>(Key32(RunTimeTypeIndex<MenuPointer>::value), pointer)));
  dragged->OnStoreObject(Address::Of<DragData>(Key32()), data);
  Event msg(MsgID::kDragOver);
  Data::Detail::Setter<Object>::Set(msg, Property::kDragSource, *dragged);
  auto& first = static_cast<Object&>(*menu->GetContent().GetLast());
  Measure(state, first, msg);
  if (!first.CheckState(kHover)) state.SkipWithError("the entry under the pointer shows no hover");
}
BENCHMARK(DragOverA1000EntryMenu)->Unit(benchmark::kMicrosecond);

void TypeAheadToTheLastOf1000Entries(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  const Reference<MenuImpl> menu = MakeMenu();
  Event msg(MsgID::kKeyCharacter);
  Data::Detail::Setter<wchar_t>::Set(msg, Property::kCharacter, L'l');
  auto& first = static_cast<Object&>(*menu->GetContent().GetLast());
  Measure(state, first, msg);
  if (&Core::desktop->GetFocus() != menu->GetContent().GetFirst()) state.SkipWithError("the last entry is not focused");
  Core::desktop->ResetFocus();
}
BENCHMARK(TypeAheadToTheLastOf1000Entries)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::GLX
