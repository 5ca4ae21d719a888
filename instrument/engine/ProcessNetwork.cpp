/*
 * Keeps the network's processor retained in a local until Process has returned, so it cannot be
 * freed mid-block.
 */
#include "instrument/engine/ProcessNetwork.h"

#include "audio/network/Network.h"

namespace Plexa::Engine {

void ProcessNetwork(Nodal::Core::Network& network, unsigned int frames) noexcept {
  const Nodal::Core::Network::Processors::Retained processor(network.GetProcessors());
  processor->Process(frames);
}

}  // namespace Plexa::Engine
