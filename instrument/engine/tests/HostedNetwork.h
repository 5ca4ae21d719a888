#pragma once

#include "audio/dsp/Library.h"
#include "audio/network/ExtIn.h"
#include "audio/network/ExtOut.h"
#include "framework/system/linux/App.h"
#include "instrument/engine/ModuleOfType.h"
#include "instrument/engine/tests/EngineNetwork.h"

namespace Plexa::Engine::Testing {

/// An engine network as the plug-in instance builds it, for tests and
/// benchmarks: the host input and output (two channels each) under the
/// root, the platform library held for the main-thread listeners that
/// transports, clocks and managers make, and the sample library (the null
/// sample is its). The owner adds its modules between them and connects the
/// pins.
struct HostedNetwork : EngineNetwork {
  HostedNetwork() {
    app.Retain();
    in.SetIO(access, 2);
    out.SetIO(access, 2);
  }
  ~HostedNetwork() { app.Release(); }
  HostedNetwork(const HostedNetwork&) = delete;
  HostedNetwork& operator=(const HostedNetwork&) = delete;

  /// module, attached under the root.
  template <class T>
  T& Attach(T* module) {
    module->Attach(access);
    return *module;
  }

  Vantor::System::Linux::App& app = Vantor::System::Linux::App::Aquire();
  Vantor::Reference<Vantor::Object> samples = DSP::AquireLibrary(*pool, &DSP::Sample::Create);
  Nodal::Core::Access access{network->GetRoot()};
  Nodal::ExtIn& in = Attach(new (Vantor::Heap{}) Detail::ModuleOfType<Nodal::ExtIn>(*network));
  Nodal::ExtOut& out = Attach(new (Vantor::Heap{}) Detail::ModuleOfType<Nodal::ExtOut>(*network));
};

}  // namespace Plexa::Engine::Testing
