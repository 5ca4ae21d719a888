#pragma once

#include "framework/system/standalone/linux/ALSA.h"
#include "framework/system/standalone/linux/VirtualMidi.h"
#include "framework/system/standalone/linux/VirtualPcm.h"
#include "framework/system/standalone/tests/RecordingClient.h"
#include "framework/system/tests/AppFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>

namespace Vantor::System::Linux {

/// A standalone host with a recording client, started and ended the way the
/// application does it.
class HostTest : public AppTest {
 protected:
  using Client = Testing::RecordingClient;

  void TearDown() override {
    Quit();
    AppTest::TearDown();
  }

  /// Options of a virtual device with one input and one output buffer.
  static ALSA::Options Layout(unsigned int inputs, unsigned int outputs, bool testSignal = false) {
    ALSA::Options options;
    options.virtualInputs = inputs;
    options.virtualOutputs = outputs;
    options.testSignal = testSignal;
    return options;
  }

  ALSA& Build(ALSA::Options options = ALSA::Options()) {
    mHost = new (Vantor::Heap{}) ALSA(*mApp, std::move(options));
    return *mHost;
  }

  /// A host whose virtual device runs a period only on RunCycle.
  ALSA& BuildUnclocked(ALSA::Options options = ALSA::Options()) {
    options.clocked = false;
    return Build(std::move(options));
  }

  /// Configuration, then the client from the product hook, attached.
  Client& Attach() {
    AudioPlugin::OnConfigure(mConfiguration);
    mClient = static_cast<Client*>(AudioPlugin::OnCreate(*mHost, mConfiguration));
    mHost->SetClient(*mClient);
    return *mClient;
  }

  /// Attaches a client that restores the virtual device with the given
  /// output channels enabled, and starts.
  Client& StartVirtual(std::initializer_list<unsigned int> outputs = {0, 1}) {
    Client& client = Attach();
    client.onInit = [this, outputs] {
      mHost->SetAudioDevice(ALSA::kVirtualDeviceName);
      for (unsigned int channel : outputs) mHost->EnableAudioChannel(true, channel, true);
    };
    Start();
    return client;
  }

  void Start() {
    mClient->OnInit();
    mHost->OnStart();
  }

  /// The application's teardown: editor, stop, deinit, release.
  void Quit() {
    if (mHost.Get() == nullptr) return;
    mHost->CloseEditor();
    if (!mHost->IsPaused()) mHost->OnStop();
    if (mClient.Get()) mClient->OnDeinit();
    mHost->ReleaseClient();
    mClient = nullptr;
    mHost = nullptr;
  }

  /// The running virtual device; for an unclocked host, RunCycle runs a block.
  VirtualPcm& Device() { return *Cast<VirtualPcm>(&mHost->GetActiveDevice()); }

  /// Waits until the client has processed at least count blocks; false after 5 s.
  bool WaitForBlocks(unsigned int count) {
    for (int i = 0; i < 5000 && mClient->blocks.load() < count; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return mClient->blocks.load() >= count;
  }

  /// The host's index of the virtual MIDI source of that name.
  unsigned int FindPort(const wchar_t* name) {
    const Array<WString> ports = mHost->GetMidiPorts(false);
    for (unsigned int i = 0; i < ports.GetSize(); ++i)
      if (ports[i] == WStringView(name)) return i;
    ADD_FAILURE() << "no MIDI port of that name";
    return ~0u;
  }

  AudioPlugin::Configuration mConfiguration;
  Reference<Client, false> mClient;
  Reference<ALSA, false> mHost;
};

}  // namespace Vantor::System::Linux
