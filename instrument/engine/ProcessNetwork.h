#pragma once

namespace Nodal::Core {
class Network;
}

namespace Plexa::Engine {

/// One block of a network: retains the network's current processor, runs
/// its block entry for frames and releases it. The owner writes the host
/// modules' input and output first and applies events and parameter values
/// around the call. Audio thread: no lock, no allocation; a processor the
/// main thread has superseded is freed there, never here.
void ProcessNetwork(Nodal::Core::Network& network, unsigned int frames) noexcept;

}  // namespace Plexa::Engine
