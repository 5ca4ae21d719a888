#pragma once

#include "framework/core/Array.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/Signal.h"
#include "framework/core/file/PropertySet.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/Object.h"
#include "framework/system/AudioPlugin.h"
#include "shell/Library.h"

#include <cstdint>

// The shell's framing of the plug-in state that hosts keep (little-endian):
//
//   offset  size  field
//   ------  ----  -----------------------------------------------------------
//   0       4     product id; not read back
//   4       4     "ORV" and a zero byte; not read back
//   8       4     format: 1 when written; read back, any other non-zero value
//                 means the same, 0 the legacy registry with spare words
//   12      ...   the instance's settings, in the binary property-set encoding
//                 (format 0: in the legacy registry encoding)
//
// The standalone application's last instance state, the global setting
// InstanceState (little-endian):
//
//   size    field
//   ------  -----------------------------------------------------------------
//   ...     the instance's settings, in the binary property-set encoding
//   then, when the host is an AudioPlugin, the device section:
//   2 + 2n  the audio device's name: 16-bit count n, n UTF-16 units
//   4       buffer size in frames
//   4       sample rate, a float
//   8       input channel mask: bit i for channel i, the first 64 channels only
//   8       output channel mask
//   4 + ..  enabled MIDI inputs: 32-bit count, then per name 16-bit count n
//           and n UTF-16 units, in name order
//   4 + ..  enabled MIDI outputs, the same way

namespace ORV {

/// The per-instrument half of the shell and the shell's client of the host
/// contract: the product's plug-in instance derives from it. It keeps the
/// instrument's settings (the product's own properties among them), writes
/// and reads the shell's part of the state chunk, holds the process's shell
/// library (building it when it is the first instance) and, in the
/// standalone application, remembers the audio device, buffer size, rate,
/// channels and MIDI ports from one run to the next and reopens remembered
/// MIDI ports whenever they show up again.
///
/// Every device operation first checks that the host is an AudioPlugin and
/// does nothing otherwise. Main thread only; on the audio thread only the
/// product's OnProcess runs.
class Instance : public Vantor::System::AudioPlugin::Client, public Vantor::Signal<Vantor::Key32> {
  VANTOR_OBJECT_CLASS(Instance, Vantor::System::AudioPlugin::Client, "ORV::Instance")

  using Object::operator new;
  using Object::operator delete;

  static constexpr unsigned char kMagic[4] = {'O', 'R', 'V', 0};
  /// Beside the settings file: the last stored state that did not decode.
  static constexpr wchar_t kDamagedStateName[] = L"InstanceState.damaged";
  static constexpr unsigned int kChunkFormat = 1;
  static constexpr unsigned int kChunkHeaderSize = 12;
  /// Stored in the settings after every device change made through the
  /// shell; nothing reads it, storing it tells the settings' listeners.
  static constexpr Vantor::Key32 kDevicesChanged{"DevicesChanged"};

  /// The MIDI ports of one direction.
  struct MidiPorts {
    /// The host's ports: name to the host's index.
    Vantor::Sequence<Vantor::WString, unsigned int> ports;
    /// The names the user enabled, present or not.
    Vantor::Sequence<Vantor::WString, Vantor::Detail::Null> enabled;
  };

  /// An instance of the product (id, vendor, name) for host, which owns it.
  /// The first instance of the process builds the shell library for the
  /// product. hasEditor false: the instance never opens an editor window.
  Instance(Vantor::System::Instance& host, unsigned int productID, Vantor::WStringView vendor, Vantor::WStringView name,
           bool hasEditor);
  /// The last instance to go takes the shell library with it.
  ~Instance() override;

  /// Standalone only: restores the last instance state and opens the
  /// remembered MIDI ports that exist. A state that does not decode, or that
  /// the product refuses, is kept as kDamagedStateName and the instance
  /// starts from its initial state.
  void OnInit() override;
  /// Standalone only: stores the last instance state; after a start that
  /// kept the stored state aside, only once the state changed.
  void OnDeinit() override;
  /// The editor window (InstanceEditor.cpp): the GUI library (held until
  /// the editor closes) with the stored graphics configuration, the
  /// product's view (OnCreateEditor) in a shell window where the instance's
  /// last editor was left, and the IDE's console beside it while the IDE is
  /// on. Resizable, with a stored full screen, only in the standalone
  /// application and for a view with the flag resize-x. The null window for
  /// an instance without an editor.
  Vantor::Reference<Vantor::System::Window> OnOpenEditor() override;
  /// After the host let the editor window go: the pool lets go of what
  /// nobody uses while graphics can still be freed, the IDE of its style
  /// sheets, and the last editor of the process takes the GUI library along.
  /// Nothing for an editor that did not open.
  void OnCloseEditor() override;
  /// Replaces chunk with the state chunk.
  void OnGetPluginChunk(Vantor::Array<unsigned char>& chunk) override;
  /// A chunk shorter than its header, whose settings do not decode within
  /// it, or that the product refuses, changes nothing, is logged and
  /// answers false.
  bool OnSetPluginChunk(Vantor::ArrayViewOfType<const unsigned char> chunk) override;
  void OnSetIO(unsigned int inputs, unsigned int outputs) override;
  void OnSetBufferSize(unsigned int frames) override;
  void OnSetSampleRate(float rate) override;
  void OnGetParameterInfo(unsigned int index, Vantor::CString& name) const override;
  float OnGetParameterValue(unsigned int index) const override;
  void OnSetParameterValue(unsigned int index, float value) override;
  /// Does nothing. Audio thread.
  void OnProcess(unsigned int frames, const Vantor::System::AudioPlugin::EventBuffer& input,
                 Vantor::System::AudioPlugin::EventBuffer& output, const float* const* inputs,
                 float* const* outputs) noexcept override;
  /// The product's editor view, made while the GUI library lives and
  /// nothing animates; the null object for an empty editor. The view's flag
  /// resize-x (GLX::kResizeX) lets the standalone window be resized.
  virtual Vantor::Reference<Vantor::GLX::Object> OnCreateEditor() = 0;

  /// The host's MIDI ports of a direction: name to index.
  const Vantor::Sequence<Vantor::WString, unsigned int>& GetMidiPorts(bool output) const noexcept {
    return mMidiPorts[output].ports;
  }
  /// Opens or closes the port of that name when the host has it, and
  /// remembers the choice either way, so an unplugged port opens again when
  /// it comes back.
  void EnableMidiPort(bool output, Vantor::WStringView name, bool enable);
  bool MidiPortEnabled(bool output, Vantor::WStringView name) const;

  /// Selects the device with the channels enabled on the current one
  /// (channels 1 and 2 when none is).
  void SetAudioDevice(Vantor::WStringView name);
  void SetBufferSize(unsigned int frames);
  void SetSampleRate(float rate);
  /// A channel past the device's last changes nothing.
  void EnableAudioChannel(bool output, unsigned int channel, bool enable);
  /// The channel mask of a direction as the shell last set it.
  std::uint64_t GetChannelMask(bool output) const noexcept { return mChannelMasks[output]; }

  /// The device listener: rebuilds both port maps from the host's lists and
  /// opens the remembered ports that are there but closed.
  static void OnChangeDevices(void* context);

  Vantor::File::PropertySet& GetSettings() noexcept { return mSettings; }
  Library& GetLibrary() const noexcept { return *mLibrary; }
  Vantor::System::Instance& GetHost() const noexcept { return mHost; }
  bool HasEditor() const noexcept { return mHasEditor; }

 protected:
  /// For the product's instance while the settings are decoded (in its
  /// kPropertiesDecoded listener): what they hold could not be restored. The
  /// decode then counts as failed and the instance goes back to the state
  /// it had before it.
  void RefuseState() noexcept { mStateRefused = true; }

 private:
  /// Runs decode (true when the settings decoded); false, with the instance
  /// back in the state it had, when it failed or the product refused.
  template <class Decode>
  bool ApplyState(Decode decode);
  /// Why the last chunk was refused, on standard error inside a plug-in.
  void SayRefusal() const;
  /// The standalone application's last instance state: the settings, then
  /// the device section when the host is an AudioPlugin; false when it
  /// cannot be written.
  bool EncodeLastState(Vantor::Array<unsigned char>& state);
  /// The host as an AudioPlugin, or null when it is none.
  Vantor::System::AudioPlugin* GetAudioPlugin() const noexcept;
  std::uint64_t GetChannelFlags(Vantor::System::AudioPlugin& host, bool output) const;
  void SetChannelFlags(Vantor::System::AudioPlugin& host, bool output, std::uint64_t mask);
  void StoreDeviceMarker();
  void RestoreDevices(Vantor::System::AudioPlugin& host, Vantor::Data::Decoder& decoder);
  /// Saves bytes as kDamagedStateName beside the settings and logs it.
  void KeepDamagedState(Vantor::ArrayViewOfType<const unsigned char> bytes);

  Vantor::File::PropertySet mSettings;
  /// The host owns the instance, so it is not retained.
  Vantor::System::Instance& mHost;
  Vantor::Reference<Library, false> mLibrary;
  /// The GUI library while the editor is open; null while it is closed.
  Vantor::Reference<Vantor::GLX::Library, false> mEditorLibrary;
  Vantor::Reference<Vantor::Object, false> mDeviceListener;
  MidiPorts mMidiPorts[2];
  std::uint64_t mChannelMasks[2] = {0, 0};
  bool mHasEditor;
  /// The first run of the application: OnChangeDevices enables every MIDI input it finds.
  bool mOpenAllInputs = false;
  /// Set by RefuseState during a decode.
  bool mStateRefused = false;
  /// The last ApplyState failed because the product refused what decoded.
  bool mRefusedByProduct = false;
  /// After a start that kept the stored state aside: the state the instance
  /// started from, which OnDeinit does not store over the kept one.
  Vantor::Array<unsigned char> mStartedFrom;
  bool mKeptStoredState = false;
};

}  // namespace ORV
