#include "instrument/ui/FrameworkStyle.h"

#include "framework/core/NullInstance.h"
#include "framework/core/Reference.h"

namespace Plexa::Detail {

namespace {

Vantor::GLX::Style& NullStyle() { return *Vantor::Detail::NullInstance<Vantor::GLX::Style>::instance; }

/// Held, so a sheet set stays while the views use it.
Vantor::Reference<Vantor::GLX::Style>& Sheet() {
  static Vantor::Reference<Vantor::GLX::Style> sheet;
  return sheet;
}

}  // namespace

Vantor::GLX::Style& FrameworkStyle(Vantor::Key32 name) {
  return Sheet()->QueryChildByID(name, NullStyle());
}

void SetFrameworkSheet(Vantor::GLX::Style& sheet) {
  Sheet() = &sheet;
}

}  // namespace Plexa::Detail
