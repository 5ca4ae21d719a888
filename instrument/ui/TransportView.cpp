#include "instrument/ui/TransportView.h"

#include "instrument/engine/Transport.h"

namespace Plexa {

TransportView::TransportView(Engine::Transport& transport) : mTransport(transport) {}

Vantor::Reference<TransportView> TransportView::Create(Engine::Transport& transport) {
  return Vantor::Reference<TransportView>(*new (Vantor::Heap{}) TransportView(transport));
}

}  // namespace Plexa
