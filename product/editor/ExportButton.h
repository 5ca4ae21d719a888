#pragma once

#include "framework/gui/library/Object.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/Popup.h"
#include "instrument/ui/HintFile.h"

namespace Kerf::Editor {

/// The page's export strip: MIDI, slices and loop, each to be clicked or
/// dragged out, and the rendering options. Usable only while a sample is
/// loaded. Main thread only.
class ExportButton : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(ExportButton, Vantor::GLX::Object, "Kerf::Editor::ExportButton")
 public:
  explicit ExportButton(const Plexa::HintFile& hints);
  ~ExportButton() override;

  /// The three buttons and the options popup together.
  void Enable(bool on);

  Vantor::GLX::Button& GetMidiButton() noexcept { return mMidi; }
  Vantor::GLX::Button& GetSliceButton() noexcept { return mSlice; }
  Vantor::GLX::Button& GetLoopButton() noexcept { return mLoop; }
  Vantor::GLX::Popup& GetOptions() noexcept { return mOptions; }

 private:
  Vantor::GLX::Button mMidi;
  Vantor::GLX::Button mSlice;
  Vantor::GLX::Button mLoop;
  Vantor::GLX::Popup mOptions;
};

}  // namespace Kerf::Editor
