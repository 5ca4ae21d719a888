/*
 * Gives a stream a fresh uid and marks the network of the access's module for re-parsing.
 */
#include "audio/network/Stream.h"

#include "audio/network/Access.h"
#include "audio/network/Module.h"
#include "audio/network/Network.h"

namespace Nodal::Core {

void Stream::Reconnect(Access& access) const {
  mUid = st_uidcounter++;
  access.GetModule().GetNetwork().MarkDirty(Network::kReparse);
}

}  // namespace Nodal::Core
