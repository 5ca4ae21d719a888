#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Reference.h"
#include "framework/system/AudioPlugin.h"

// Test support: the standalone application's audio host, for the tests of
// units above it, which may not include the host itself. Link
// vantor_host_testing into the test program.

namespace Vantor::Testing {

/// The standalone host on its virtual devices: an audio device whose periods
/// run only when the test asks (none run by themselves) and MIDI endpoints
/// the test plugs and unplugs. The platform library must exist. Main thread.
///
///   StandaloneHost host(2, 4);
///   host->SetClient... (Attach), OnInit through the client, then Start;
///   host.AddMidiPort(false, "Keys");
///   host.CheckDevices();  // the host finds it and tells its device listeners
class StandaloneHost {
 public:
  /// A host whose virtual device has one input and one output buffer of
  /// these channel counts.
  StandaloneHost(unsigned int inputs, unsigned int outputs);
  /// Takes the host down the way the application does (Quit).
  ~StandaloneHost();

  StandaloneHost(const StandaloneHost&) = delete;
  StandaloneHost& operator=(const StandaloneHost&) = delete;

  System::AudioPlugin& Get() const noexcept { return *mHost; }
  System::AudioPlugin* operator->() const noexcept { return mHost.Get(); }

  /// The host takes a reference on client.
  void Attach(System::AudioPlugin::Client& client);
  /// Starts processing, after the client's OnInit.
  void Start();
  /// Runs one period of the virtual device on this thread, which is then
  /// its audio thread; false while another device plays or none runs.
  bool RunPeriod();
  /// The application's teardown: editor, stop, the client's OnDeinit, release.
  void Quit();

  /// Runs the host's device check now: it rebuilds its MIDI port lists when
  /// endpoints came or went and then tells the device-change listeners.
  void CheckDevices();
  /// Plugs in a virtual MIDI endpoint (a source when output is false),
  /// listed behind the others; the host sees it at the next CheckDevices.
  /// Without a model the host names it by its position.
  void AddMidiPort(bool output, CStringView name, CStringView model = CStringView());
  /// Unplugs the virtual endpoint at index among the virtual ones of that direction.
  void RemoveMidiPort(bool output, unsigned int index);
  /// Hands bytes to the ports open on the virtual source at index among the
  /// virtual ones; false when none is open.
  bool SendMidi(unsigned int index, ArrayViewOfType<const unsigned char> bytes);

  /// The device running is an ALSA PCM device: no virtual device, no stand-in.
  bool RunsAlsaPcm() const;

  /// The name of the virtual audio device.
  static WStringView GetVirtualDeviceName() noexcept;

 private:
  Reference<System::AudioPlugin, false> mHost;
  bool mStarted = false;
};

}  // namespace Vantor::Testing
