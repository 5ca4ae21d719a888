// Per-frame costs as shares of the 25 ms tick ("tick_share", 1 is the whole
// tick): a frame that clocks 200 timers and one mouse tracker, and a Tab that
// collects 1,000 focus stops and moves the focus to the next.

#include "framework/gui/library/FocusCycle.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MouseTracker.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Timer.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/Window.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>

namespace Vantor::GLX {
namespace {

constexpr int kTimers = 200;
constexpr int kStops = 1000;

void FrameWithTimersAndATracker(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  // The tracker reads the pointer of the window its object is in.
  Reference<Window> window(new (Vantor::Heap{}) Window());
  Reference<Object> root(new (Vantor::Heap{}) Object());
  window->SetContent(*root);
  int calls = 0;
  for (int i = 0; i < kTimers; ++i) {
    auto* owner = new (Vantor::Heap{}) Object();
    owner->SetParent(*root);
    Detail::StartTimer(*owner, 0.0125f, [&calls] { ++calls; }, Key32("tick"));
  }
  Core::desktop->SetMouseOver(*root);
  Point last;
  Detail::BeginMouseTracking(*root, [&last](const Point& at) { last = at; }, {});
  for (auto _ : state) Core::Desktop::OnClock(nullptr);
  benchmark::DoNotOptimize(calls);
  benchmark::DoNotOptimize(last);
  Detail::EndMouseTracking(*root);
  Core::desktop->SetMouseOver(*Vantor::Detail::NullInstance<Core::Object>::instance);
  Vantor::Testing::SetTickShare(state);
}
BENCHMARK(FrameWithTimersAndATracker)->Unit(benchmark::kMicrosecond);

void TabThroughStops(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  Reference<Object> container(new (Vantor::Heap{}) Object());
  for (int i = 0; i < kStops; ++i) {
    auto* stop = new (Vantor::Heap{}) Object();
    stop->SetParent(*container);
    SetFlag(*stop, kWantsFocus, true);
  }
  Detail::EnableFocusCycle(*container);
  Event tab(MsgID::kKeyDown);
  Data::Detail::Setter<System::KeyCode>::Set(tab, Property::kKeycode, System::kKeyTab);
  for (auto _ : state) container->Emit(tab);
  Core::desktop->ResetFocus();
  Vantor::Testing::SetTickShare(state);
}
BENCHMARK(TabThroughStops)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::GLX
