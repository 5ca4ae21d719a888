#pragma once

#include "audio/dsp/SampleDisplay.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/widgets/Button.h"

namespace DSP {

/// The name of the displayed sample's file, top left on the display's
/// overlay, with a button that asks the application to locate the file (the
/// locate event, SampleDisplayMessages.h). "No Sample", with the button off,
/// when the sample has no name, held in view without a hover. The label reads the name at every update,
/// which the display asks for when its sample changes. Styled by the
/// display's "info" sub-style: "locate" for the button, "text" for the name.
/// Main thread only.
class SampleDisplay::NameDisplay final : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(NameDisplay, Vantor::GLX::Object, "DSP::SampleDisplay::NameDisplay")
 public:
  static constexpr Vantor::Key32 kLocate{"locate"};
  static constexpr Vantor::Key32 kText{"text"};

  /// Builds the label on display's overlay; display outlives it.
  explicit NameDisplay(SampleDisplay& display);

  Vantor::GLX::Button& GetLocateButton() const noexcept { return *mLocate; }
  Vantor::GLX::Object& GetLabel() const noexcept { return *mLabel; }

  void OnUpdate() override;
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;
  void OnSetStyle(const Vantor::GLX::Style& style) override;

 private:
  SampleDisplay& mDisplay;
  Vantor::Reference<Vantor::GLX::Button> mLocate;
  Vantor::Reference<Vantor::GLX::Object> mLabel;
};

}  // namespace DSP
