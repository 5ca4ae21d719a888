#pragma once

#include "framework/core/Array.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/Form.h"
#include "framework/gui/widgets/Label.h"
#include "framework/system/AudioPlugin.h"
#include "instrument/ui/ChannelLists.h"
#include "shell/Graphics.h"
#include "shell/Popup.h"
#include "shell/PrefsDialog.h"
#include "shell/Property.h"
#include "shell/StyledType.h"

namespace Plexa {

/// The "Audio" page of Setup: the audio device, sample rate and buffer size
/// of the instance's host, each chosen from a menu of what the host offers
/// at that moment, and the device's channels, each enabled by a click. It
/// keeps no setting of its own: every refresh reads the host again, and
/// every choice goes to the shell instance, which applies and remembers it.
/// Inside a plug-in the host offers nothing, so only its rate, size and
/// channels show. Main thread only.
class AudioDialog final : public ORV::PrefsDialog::Page {
  VANTOR_OBJECT_CLASS(AudioDialog, ORV::PrefsDialog::Page, "Plexa::AudioDialog")
 public:
  using Section = ORV::StyledType<Vantor::GLX::Form, 2>;
  using Chooser = ORV::StyledType<ORV::Property<ORV::Popup, Vantor::GLX::Label, Vantor::GLX::Label>, 4>;
  using Action = ORV::StyledType<Vantor::GLX::Button, 5>;

  /// Boolean properties of the host: whether it has a control panel of its
  /// own, and the request to show it.
  static constexpr Vantor::Key32 kHasControlPanel{"HasControlPanel"};
  static constexpr Vantor::Key32 kShowControlPanel{"ShowControlPanel"};

  /// The page as owner's next tab, with empty values until its first refresh.
  explicit AudioDialog(ORV::PrefsDialog& owner);
  ~AudioDialog() override;

  Section& GetDeviceSection() noexcept { return mDeviceSection; }
  Chooser& GetDeviceRow() noexcept { return mDevice; }
  Chooser& GetSampleRateRow() noexcept { return mSampleRate; }
  Chooser& GetLatencyRow() noexcept { return mLatency; }
  Action& GetControlPanelButton() noexcept { return mControlPanel; }
  ChannelLists& GetChannels() noexcept { return mChannels; }

  /// The first attach lays the page out and asks for the first refresh;
  /// later ones are not delivered.
  void OnAttachWindow() override;
  void OnUpdate() override;
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;

 private:
  /// A rate as the page writes it: rounded to whole hertz.
  static Vantor::WString RateText(float rate);
  /// Fills menu with the host's entries for row; nothing for another source.
  void FillMenu(const Vantor::GLX::Object& row, Vantor::GLX::Menu& menu);
  /// Hands the host's entry at index, as it is now, to the instance.
  void Choose(const Vantor::GLX::Object& row, unsigned int index);
  Vantor::GLX::Object& OnCreateItem(const Vantor::Array<Vantor::WString>& names, unsigned int index);

  /// Held while the page lives: its widgets and items are styled by it.
  Vantor::Reference<ORV::Graphics, false> mGraphics;
  Vantor::Array<Vantor::WString> mInputNames;
  Vantor::Array<Vantor::WString> mOutputNames;
  Section mDeviceSection;
  Chooser mDevice;
  Chooser mSampleRate;
  Chooser mLatency;
  Action mControlPanel;
  ChannelLists mChannels;
  /// Raised while the page selects its lists' items itself.
  bool mRefreshing = false;
};

/// Adds the "Audio" page to dialog; once per dialog, before the "MIDI" page.
AudioDialog& CreateAudioDialog(ORV::PrefsDialog& dialog);

}  // namespace Plexa
