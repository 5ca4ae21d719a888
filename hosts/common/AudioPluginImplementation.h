#pragma once

#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/system/AudioPlugin.h"
#include "framework/system/Window.h"

#include <cstdint>

namespace Vantor::System::Common {

/// The part of the host contract that the plug-in wrappers (VST, Audio Unit)
/// share. Inside a host application there are no devices, MIDI ports, buffer
/// sizes or rates to choose, so those operations give fixed answers here;
/// what differs between the wrappers stays abstract. It also turns any
/// number of the product's reports of changed parameters between two
/// main-thread ticks into one OnUpdateDisplay, and lends the wrapper to the
/// editor window the client creates (st_plugin), so that the window becomes a
/// child of the host's window.
///
/// A wrapper derives from it, attaches the client OnCreate returned
/// (SetClient), opens editors through CreateEditorWindow and releases the
/// client in its destructor. On the thread that drives the main loop, one call
/// at a time (HostMainLoop), like the contract's host side.
class AudioPluginImplementation : public AudioPlugin {
  VANTOR_OBJECT_CLASS(AudioPluginImplementation, AudioPlugin, "System::Common::AudioPluginImplementation")
 public:
  /// The plug-in whose editor window the client is creating; null outside
  /// that call.
  static AudioPluginImplementation* st_plugin;

  /// Drops a display update still queued, so that no tick reaches a
  /// destroyed instance, and gives up the host's window.
  ~AudioPluginImplementation() override;

  Client& GetClient() override { return *mClient; }

  Array<WString> GetMidiPorts(bool) override { return {}; }
  void EnableMidiPort(bool, unsigned int, bool) override {}
  bool MidiPortEnabled(bool, unsigned int) override { return true; }
  Array<WString> GetAudioDevices() override { return {}; }
  void SetAudioDevice(WStringView) override {}
  WString GetAudioDevice() override { return {}; }
  Array<unsigned int> GetBufferSizes() override { return {}; }
  void SetBufferSize(unsigned int) override {}
  Array<float> GetSampleRates() override { return {}; }
  void SetSampleRate(float) override {}
  Array<WString> GetAudioChannels(bool) override { return {}; }
  void EnableAudioChannel(bool, unsigned int, bool) override {}
  bool AudioChannelEnabled(bool, unsigned int) override { return true; }

  /// Queues one OnUpdateDisplay for the next tick of the main timer, unless
  /// one is queued already.
  void ReportParametersChanged() override;

  /// The native window the host gave for the editor (an X11 window id); 0
  /// while it gave none.
  std::uintptr_t GetHostView() const noexcept { return mHostView; }
  /// Whether a display update waits for the next tick.
  bool IsDisplayUpdatePending() const noexcept { return mPendingDisplayUpdate != &Detail::gNullObject; }

 protected:
  /// No client, no host view, no display update pending; joins the instance list.
  AudioPluginImplementation() noexcept = default;

  void SetClient(Client& client) { mClient = &client; }
  /// Hands the client a state from the host, then, on the thread that
  /// drives the main loop (HostMainLoop), runs one tick of the main timer:
  /// a host that opens no editor makes no idle calls, and the block after
  /// the state must already play it (the restored engine reaches the audio
  /// thread with the network's refresh). False when the client refused the
  /// state (it keeps the one it had), said on standard error as the
  /// product's "kerf: " line, since a host shows the user no log of ours.
  bool RestoreState(ArrayViewOfType<const unsigned char> chunk);
  /// Drops a display update still queued, for a wrapper that tells its host
  /// of the parameters itself now.
  void DropDisplayUpdate() noexcept { mPendingDisplayUpdate = nullptr; }
  /// Teardown: the client ends with its last reference.
  void ReleaseClient() { mClient = nullptr; }
  /// The window the host gives the editor, 0 when it takes it back.
  void SetHostView(std::uintptr_t view) noexcept;
  /// The native window the editor window is made in: the host's view, or
  /// the window of a container of the wrapper's own that holds the editor.
  virtual std::uintptr_t GetEditorParent() const noexcept { return mHostView; }

  /// The client's editor window, made while st_plugin names this plug-in and
  /// the window layer holds it as the window's host; the null window when
  /// the client has none.
  Reference<Window> CreateEditorWindow();

 private:
  /// What the editor window asks of its plug-in.
  class WindowHost final : public Window::Host {
   public:
    explicit WindowHost(AudioPluginImplementation& plugin) noexcept : mPlugin(plugin) {}
    std::uintptr_t GetParentView() const override { return mPlugin.GetEditorParent(); }
    void OnSetSize(const Size<int>& size) override { mPlugin.OnSetSize(size.width, size.height); }

   private:
    AudioPluginImplementation& mPlugin;
  };

  /// The queued update's tick: runs it once and drops the listener.
  static void OnDisplayTick(void* context);

  Reference<Client> mClient;
  std::uintptr_t mHostView = 0;
  /// The tick listener while an update is queued, the null object otherwise.
  Reference<Object> mPendingDisplayUpdate;
  WindowHost mWindowHost{*this};
};

}  // namespace Vantor::System::Common
