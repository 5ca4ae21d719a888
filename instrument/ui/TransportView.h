#pragma once

#include "framework/gui/library/Object.h"

namespace Plexa {

/// The transport strip of an editor's header (restart, play, tempo and the
/// host-sync switch) over the module's transport. Main thread only.
class TransportView : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(TransportView, Vantor::GLX::Object, "Plexa::TransportView")

 protected:
  TransportView() = default;
};

}  // namespace Plexa
