#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"
#include "instrument/engine/Transport.h"

namespace Plexa {

/// The transport strip of an editor's header (restart, play, tempo and the
/// host-sync switch) over the module's transport. Main thread only.
class TransportView : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(TransportView, Vantor::GLX::Object, "Plexa::TransportView")
 public:
  /// A new view of transport, which it retains; the caller holds the view.
  static Vantor::Reference<TransportView> Create(Engine::Transport& transport);

  Engine::Transport& GetTransport() const noexcept { return *mTransport; }

 protected:
  explicit TransportView(Engine::Transport& transport);

 private:
  Vantor::Reference<Engine::Transport> mTransport;
};

}  // namespace Plexa
