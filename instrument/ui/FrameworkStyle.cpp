#include "instrument/ui/FrameworkStyle.h"

#include "framework/core/NullInstance.h"

namespace Plexa::Detail {

namespace {

Vantor::GLX::Style& NullStyle() { return *Vantor::Detail::NullInstance<Vantor::GLX::Style>::instance; }

/// Not held: the owner of the sheet keeps it while the views use it, and
/// a static reference would outlive the null style at exit.
Vantor::GLX::Style*& Sheet() {
  static Vantor::GLX::Style* sheet = nullptr;
  return sheet;
}

}  // namespace

Vantor::GLX::Style& FrameworkStyle(Vantor::Key32 name) {
  Vantor::GLX::Style* sheet = Sheet();
  return sheet ? sheet->QueryChildByID(name, NullStyle()) : NullStyle();
}

void SetFrameworkSheet(Vantor::GLX::Style& sheet) {
  Sheet() = &sheet == &NullStyle() ? nullptr : &sheet;
}

}  // namespace Plexa::Detail
