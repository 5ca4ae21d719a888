#include "framework/gui/widgets/ScrollBar.h"

#include "framework/gui/library/ViewPortPrivate.h"
#include "framework/gui/widgets/Paginator.h"
#include "framework/gui/widgets/Range.h"
#include "framework/gui/widgets/ZoomBar.h"

namespace Vantor::GLX::Detail {

Reference<AbstractViewBar> CreateScrollBar(ViewPort&) {
  Reference<AbstractViewBar> bar(new (Vantor::Heap{}) Range());
  bar->EnableAutoFit(true, true);
  return bar;
}

Reference<AbstractViewBar> CreatePaginator(ViewPort&) {
  return Reference<AbstractViewBar>(new (Vantor::Heap{}) ViewPort::Private::Paginator());
}

Reference<AbstractViewBar> CreateZoomBar(ViewPort&) {
  return Reference<AbstractViewBar>(new (Vantor::Heap{}) ViewPort::Private::ZoomBar());
}

namespace {

struct Installation {
  Installation() noexcept {
    ViewPort::Private::st_barmakers[0] = &CreateScrollBar;
    ViewPort::Private::st_barmakers[1] = &CreatePaginator;
    ViewPort::Private::st_barmakers[2] = &CreateZoomBar;
  }
};

const Installation gInstallation;

}  // namespace

}  // namespace Vantor::GLX::Detail

// Nothing refers to the installation; every program that links the widgets
// asks the linker for this symbol (kerf_unit_registrations), which brings it in.
extern "C" {
extern const unsigned char kerf_glx_view_bars;
const unsigned char kerf_glx_view_bars = 1;
}
