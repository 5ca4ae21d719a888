#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/Label.h"
#include "framework/gui/widgets/Popup.h"
#include "instrument/ui/Control.h"
#include "instrument/ui/VoiceFxView.h"

#include <cstdint>

namespace Sampler {

class Group;

/// The "Aux" page: the two auxiliary sends of the focus group side by
/// side, each switched on and off, with its level and its output bus. It
/// refreshes only when the view arms it or the focus group's settings change.
class VoiceFxView::Sends final : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(Sends, Vantor::GLX::Object, "Sampler::VoiceFxView::Sends")
 public:
  class Strip;
  static constexpr unsigned int kStrips = 2;

  explicit Sends(ModuleSelection& selection);

  /// Every selected group's sends on or off, against the focus group's, as one step.
  void ToggleBypass();
  void ApplyStyle(const Private::CStyle& style);
  /// Refreshes at the next update.
  void Arm();

  Vantor::GLX::Button& GetPowerButton() const noexcept { return *mPower; }
  Strip& GetStrip(unsigned int send) const noexcept { return *mStrips[send]; }

  void OnUpdate() override;

 private:
  Vantor::Reference<ModuleSelection> mSelection;
  Private::Watch mWatch;
  Vantor::Reference<Vantor::GLX::Button> mPower;
  Vantor::Reference<Strip> mStrips[kStrips];
};

/// One send: "SEND 1" or "SEND 2", its level, its on button and its output bus.
class VoiceFxView::Sends::Strip final : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(Strip, Vantor::GLX::Object, "Sampler::VoiceFxView::Sends::Strip")
 public:
  /// The state of the second strip.
  static constexpr Vantor::GLX::State kLastState{Vantor::Key32("last"), 0};
  /// The send level's parameter is this plus the send index.
  static constexpr unsigned int kLevelParameter = 4;

  Strip(ModuleSelection& selection, std::uint8_t send);

  /// Shows group's send; sendsOn is whether the group's sends are on.
  void Connect(ModuleSelection& selection, Group& group, bool sendsOn);
  void Disconnect();
  /// The send on or off in every selected group, against group's, each group keeping its bus.
  void ToggleEnable(ModuleSelection& selection, Group& group);
  /// bus as the send's output in every selected group, each keeping its on flag.
  void SelectOutput(ModuleSelection& selection, unsigned int bus);
  void ApplyStyle(const Private::CStyle& style);

  Vantor::GLX::Label& GetLabel() const noexcept { return *mLabel; }
  Plexa::Control& GetLevel() const noexcept { return *mLevel; }
  Vantor::GLX::Button& GetEnableButton() const noexcept { return *mEnable; }
  Vantor::GLX::Popup& GetOutputPopup() const noexcept { return *mOutput; }

  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;

 private:
  Vantor::Reference<ModuleSelection> mSelection;
  std::uint8_t mSend;
  Vantor::Reference<Vantor::GLX::Label> mLabel;
  Vantor::Reference<Vantor::GLX::Object> mLevelBox;
  Vantor::Reference<Plexa::Control> mLevel;
  Vantor::Reference<Vantor::GLX::Object> mBottom;
  Vantor::Reference<Vantor::GLX::Button> mEnable;
  Vantor::Reference<Vantor::GLX::Popup> mOutput;
};

}  // namespace Sampler
