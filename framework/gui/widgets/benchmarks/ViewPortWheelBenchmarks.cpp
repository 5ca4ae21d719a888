// One wheel-scroll frame of a view port over a column of 5,000 children: the
// wheel message moves the view, and the refresh realigns the view port, its
// body and the content, which places every child. "tick_share" is the share
// of the 25 ms main-thread tick a frame takes; "aligned" the align steps of
// one frame; "heap_calls" the heap calls of 1,000 frames (each wheel hands
// the focus to the view port, which passes it on to the content, and the
// focus messages are made on the heap); "heap_growth" the bytes in use after
// them less those before.

#include "framework/core/Dynamic.h"
#include "framework/gui/layout/benchmarks/LayoutBenchmarking.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace Vantor::GLX {
namespace {

constexpr unsigned int kChildren = 5000;
constexpr unsigned int kCountedFrames = 1000;

void WheelScrollOverFiveThousandChildren(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  Reference<Style> row(new (Vantor::Heap{}) Style(1.0f, Key32("Row")));
  Data::Detail::Setter<Size>::Set(*row, Key32("size"), Size{280, 20});
  Reference<ViewPort> port(new (Vantor::Heap{}) ViewPort(false, false, false));
  Reference<Object> column(new (Vantor::Heap{}) Object());
  column->SetFlow(kFlowY);
  for (unsigned int i = 0; i < kChildren; ++i) {
    auto* child = new (Vantor::Heap{}) Object();  // held by the column
    child->SetStyle(*row);
    child->SetParent(*column);
  }
  port->SetContent(*column);
  port->SetSize({300, 400});
  Core::Object::Internal::Refresh(*port);
  port->GetView().SetOffset({0, 50000});

  Reference<Event> wheel(new (Vantor::Heap{}) Event(MsgID::kMouseWheel));
  float direction = 1;
  const auto frame = [&] {
    // Back and forth, so every frame moves the view.
    direction = -direction;
    Data::Detail::Setter<Point>::Set(*wheel, Property::kDelta, Point{0, direction});
    column->Emit(*wheel);
    Core::Object::Internal::Refresh(*port);
  };
  for (auto _ : state) frame();
  Vantor::Testing::SetTickShare(state);
  Core::Desktop::st_onaligncount = 0;
  frame();
  state.counters["aligned"] = Core::Desktop::st_onaligncount;
  const size_t before = mallinfo2().uordblks;
  Vantor::Testing::AudioThreadCounter counter;
  for (unsigned int i = 0; i < kCountedFrames; ++i) frame();
  counter.Stop();
  state.counters["heap_calls"] = counter.GetHeapCalls();
  state.counters["heap_growth"] = static_cast<double>(mallinfo2().uordblks) - static_cast<double>(before);
}
BENCHMARK(WheelScrollOverFiveThousandChildren)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::GLX
