/*
 * Drives the ALSA standalone host by hand for a test: the constructor builds it with virtual
 * devices and clocked off, and most other methods forward to it through AsALSA. The test attaches
 * a client, initialises it, then calls Start; from there RunPeriod and CheckDevices advance audio
 * and device checks on the calling thread. Quit leaves mHost null, so methods that use the host
 * must not follow it.
 */
#include "framework/testing/host/StandaloneHost.h"

#include "framework/system/linux/App.h"
#include "framework/system/standalone/linux/ALSA.h"
#include "framework/system/standalone/linux/AlsaPcm.h"
#include "framework/system/standalone/linux/VirtualMidi.h"
#include "framework/system/standalone/linux/VirtualPcm.h"

namespace Vantor::Testing {

namespace {

using System::Linux::ALSA;

// The cast is unchecked and holds because the constructor makes mHost an ALSA.
ALSA& AsALSA(System::AudioPlugin& host) { return static_cast<ALSA&>(host); }

}  // namespace

StandaloneHost::StandaloneHost(unsigned int inputs, unsigned int outputs) {
  ALSA::Options options;
  options.virtualInputs = inputs;
  options.virtualOutputs = outputs;
  options.clocked = false;
  mHost = new (Vantor::Heap{})
      ALSA(System::Linux::App::GetInstance(), std::move(options));
}

StandaloneHost::~StandaloneHost() { Quit(); }

void StandaloneHost::Attach(System::AudioPlugin::Client& client) { AsALSA(*mHost).SetClient(client); }

void StandaloneHost::Start() {
  AsALSA(*mHost).OnStart();
  mStarted = true;
}

bool StandaloneHost::RunPeriod() {
  System::Linux::PcmDevice& device = AsALSA(*mHost).GetActiveDevice();
  // IsA guards the cast: with another kind of device active, RunCycle is not reached.
  return device.IsA<System::Linux::VirtualPcm>() && static_cast<System::Linux::VirtualPcm&>(device).RunCycle();
}

void StandaloneHost::Quit() {
  // Lets the destructor run after an explicit Quit.
  if (!mHost.Get()) return;
  ALSA& host = AsALSA(*mHost);
  host.CloseEditor();
  // A host that was never started skips OnStop, yet its client still gets OnDeinit.
  if (mStarted) host.OnStop();
  mStarted = false;
  host.GetClient().OnDeinit();
  host.ReleaseClient();
  mHost = nullptr;
}

void StandaloneHost::CheckDevices() {
  // Calls OnClock a whole period of times in a row instead of waiting for a clock.
  for (unsigned int tick = 0; tick < ALSA::kClockPeriod; ++tick) AsALSA(*mHost).OnClock();
}

void StandaloneHost::AddMidiPort(bool output, CStringView name, CStringView model) {
  // The order changes here: Add takes the model before the name.
  AsALSA(*mHost).GetVirtualMidi().Add(output, model, name);
}

bool StandaloneHost::SendMidi(unsigned int index, ArrayViewOfType<const unsigned char> bytes) {
  return AsALSA(*mHost).GetVirtualMidi().Send(index, bytes);
}

bool StandaloneHost::RunsAlsaPcm() const { return AsALSA(*mHost).GetActiveDevice().IsA<System::Linux::AlsaPcm>(); }

void StandaloneHost::RemoveMidiPort(bool output, unsigned int index) {
  AsALSA(*mHost).GetVirtualMidi().Remove(output, index);
}

WStringView StandaloneHost::GetVirtualDeviceName() noexcept { return WStringView(ALSA::kVirtualDeviceName); }

}  // namespace Vantor::Testing
