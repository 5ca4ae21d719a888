// A zoom-bar drag step as a share of the 25 ms tick ("tick_share"): the drag
// delivered to the pressed bar, its perform carried out by the zoomable view
// port, then the view port brought up to date as the next frame would (the
// body, the content's scale and place, the bar's thumb).
// "heap_calls_per_step" and "framework_calls_per_step" count the C heap
// calls and the standard allocator's calls of 100 watched steps, per step.

#include "framework/core/Dynamic.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/ZoomBar.h"
#include "framework/gui/widgets/benchmarks/DragSteps.h"

namespace Vantor::GLX {
namespace {

/// A zoomable view port 300 × 200 over content 1000 × 1000, its x zoom bar pressed.
class Scene {
 public:
  Scene() {
    Data::Detail::Setter<Size>::Set(*size, Key32("size"), Size{1000, 1000});
    content->SetStyle(*size);
    port->EnableViewBars(true, false);
    port->SetContent(*content);
    port->Core::Object::SetSize({300, 200});
    Core::Object::Internal::Refresh(*port);
    bar = static_cast<ViewPort::Private::ZoomBar*>(&port->GetBar(false));
    bar->SetDelegate(MsgID::kTransaction, [this](Object&, Msg&) { return ++heard < 0; });
    bar->OnMouseClick(0);
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene() { bar->OnMouseRelease(); }

  /// Alternately 10 pixels up and back, zooming in and out, with a pan along.
  void Step() {
    up = !up;
    bar->OnMouseDrag({up ? 5.0f : 0.0f, up ? -10.0f : 0.0f});
    Core::Object::Internal::Refresh(*port);
  }

  Reference<Style> size{new (Vantor::Heap{}) Style(1.0f, Key32("Content"))};
  Reference<ViewPort> port{new (Vantor::Heap{}) ViewPort(true, false, false)};
  Reference<Object> content{new (Vantor::Heap{}) Object()};
  ViewPort::Private::ZoomBar* bar = nullptr;
  long heard = 0;
  bool up = false;
};

void ZoomBarDragStep(benchmark::State& state) { Benchmarks::MeasureDragSteps<Scene>(state); }
BENCHMARK(ZoomBarDragStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::GLX
