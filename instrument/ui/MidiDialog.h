#pragma once

#include "framework/core/Reference.h"
#include "instrument/ui/ChannelLists.h"
#include "shell/Graphics.h"
#include "shell/PrefsDialog.h"

namespace Plexa {

/// The "MIDI" page of Setup: the instance's MIDI input and output ports in
/// name order, each opened or closed by a click. Every refresh reads the
/// ports and the choices again from the shell instance, which opens the
/// ports and remembers the choice for ports that are not plugged in. Main
/// thread only.
class MidiDialog final : public ORV::PrefsDialog::Page {
  VANTOR_OBJECT_CLASS(MidiDialog, ORV::PrefsDialog::Page, "Plexa::MidiDialog")
 public:
  /// The page as owner's next tab.
  explicit MidiDialog(ORV::PrefsDialog& owner);
  ~MidiDialog() override;

  ChannelLists& GetPorts() noexcept { return mPorts; }

  /// The first attach lays the page out and asks for the first refresh;
  /// later ones are not delivered.
  void OnAttachWindow() override;
  void OnUpdate() override;
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;

 private:
  Vantor::GLX::Object& OnCreateItem(bool output, unsigned int index);

  /// Held while the page lives: its widgets and items are styled by it.
  Vantor::Reference<ORV::Graphics, false> mGraphics;
  ChannelLists mPorts;
  /// Raised while the page selects its lists' items itself.
  bool mRefreshing = false;
};

/// Adds the "MIDI" page to dialog; once per dialog, after the "Audio" page.
MidiDialog& CreateMidiDialog(ORV::PrefsDialog& dialog);

}  // namespace Plexa
