#pragma once

#include "audio/sampler/Group.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/Signal.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/Form.h"
#include "framework/gui/widgets/TabGroup.h"
#include "instrument/ui/AbstractSelection.h"
#include "instrument/ui/Control.h"
#include "instrument/ui/HintFile.h"
#include "instrument/ui/LfoView.h"
#include "instrument/ui/SamplerSelection.h"
#include "instrument/ui/VoiceFxView.h"

#include <cstdint>

namespace Kerf::Editor {

class Editor;

/// The focused slice's parameters beside the page's SLICE section, in four
/// sections: the amplitude envelope, modulation envelopes and LFOs as tabs;
/// "Pitch"; the voice effects; "Mix". Every edit reaches all selected
/// slices, toggles set each to the opposite of the focused slice's state,
/// and without a focus nothing is edited. The page makes one on the heap
/// and puts rows of its own at the top of each section. Main thread.
class ParamArea : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(ParamArea, Vantor::GLX::Object, "Kerf::Editor::ParamArea")
 public:
  template <bool amp>
  class EnvDisplay;

  /// The envelope, modulation envelope and LFO tabs, with a holder in the
  /// tab bar for the shown tab's header buttons.
  class Modulators final : public Vantor::GLX::TabGroup {
    VANTOR_OBJECT_CLASS(Modulators, Vantor::GLX::TabGroup, "Kerf::Editor::ParamArea::Modulators")
   public:
    Modulators() = default;

    Vantor::GLX::Object& GetHeaderHolder() noexcept { return mHeaderHolder; }

   private:
    Vantor::GLX::Object mHeaderHolder;
  };

  enum Tab : std::uint8_t { kAmpTab = 0, kModTab = 1, kLfoTab = 2, kTabs = 3 };

  /// The controls of an envelope page, in their order.
  enum EnvControl : unsigned int { kAttack, kHold, kDecay, kVelocity, kEnvControls };
  /// The hints and idle texts of an envelope page's attack, hold, decay and velocity controls.
  static constexpr Vantor::Key32 kEnvHintIDs[kEnvControls] = {Vantor::Key32("Attack"), Vantor::Key32("Hold"),
                                                              Vantor::Key32("Decay"), Vantor::Key32("Velocity")};
  static constexpr const wchar_t* kEnvLabels[kEnvControls] = {L"A", L"H", L"D", L"Vel"};
  /// A press on an index button becomes a modulation drag beyond this many
  /// pixels (horizontal plus vertical).
  static constexpr float kDragThreshold = 2.0f;
  static constexpr float kPitchSensitivity = 2.0f;

  explicit ParamArea(Editor& page);
  ~ParamArea() override;

  /// The area keeps nothing of its own in the page's state.
  void Encode(Vantor::Data::Encoder&) const {}
  void Decode(Vantor::Data::Decoder&) {}

  void OnUpdate() override;
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;

  std::uint8_t GetTab() const noexcept { return mTab; }
  std::uint8_t GetModulatorIndex(Tab tab) const noexcept { return mIndex[tab]; }
  Modulators& GetModulators() noexcept { return mTabs; }
  Vantor::GLX::Object& GetHeaderHolder() noexcept { return mTabs.GetHeaderHolder(); }
  Vantor::GLX::Button& GetAmpButton() noexcept { return mAmpButton; }
  Vantor::GLX::Button& GetIndexButton(unsigned int k) noexcept { return mIndexButtons[k]; }
  EnvDisplay<true>& GetAmpView() const noexcept { return *mAmpView; }
  EnvDisplay<false>& GetModView() const noexcept { return *mModView; }
  Sampler::LfoView& GetLfoView() noexcept { return mLfoView; }
  Vantor::GLX::Form& GetPitchSection() noexcept { return mPitchSection; }
  Vantor::GLX::Button& GetPitchUpButton() noexcept { return mPitchUp; }
  Vantor::GLX::Button& GetPitchDownButton() noexcept { return mPitchDown; }
  Plexa::Control& GetPitchControl() noexcept { return mPitch; }
  Plexa::Control& GetReverseControl() noexcept { return mReverse; }
  Sampler::VoiceFxView& GetVoiceFxView() noexcept { return mVoiceFx; }
  Vantor::GLX::Form& GetMixSection() noexcept { return mMixSection; }
  Vantor::GLX::Button& GetEnableButton() noexcept { return mEnable; }
  Plexa::Control& GetGainControl() noexcept { return mGain; }
  Plexa::Control& GetPanControl() noexcept { return mPan; }

 private:
  void BuildModulators();
  void BuildPitch();
  void BuildMix();
  void ShowFocus(Sampler::Group& focus);
  void ShowNoFocus();
  bool OnPress(Vantor::GLX::Object& source, Sampler::Group& focus);
  void OnTabSelected(unsigned int tab);
  void OnDrag(Vantor::GLX::Object& source, const Vantor::GLX::Point& moved);
  void ToggleAmpEnv(Sampler::Group& focus);
  void ToggleEnabled(Sampler::Group& focus);
  /// 0 or 1 for index button "1" or "2", else -1.
  int IndexOf(const Vantor::GLX::Object& source) const noexcept;
  /// each(group) for every selected group.
  template <class Each>
  static void ForEachSelectedGroup(Sampler::Selection& selection, Each each);

  Editor& mPage;
  const Plexa::HintFile& mHints;
  Sampler::Selection& mSelection;
  Vantor::SignalListener<Plexa::AbstractSelection::ChangeFlags> mSelectionListener;
  std::uint8_t mTab = kAmpTab;
  /// Per tab; the Amp tab's entry stays 0.
  std::uint8_t mIndex[kTabs] = {};
  Modulators mTabs;
  Vantor::GLX::Button mAmpButton;
  Vantor::GLX::Button mIndexButtons[2];
  Vantor::Reference<EnvDisplay<true>> mAmpView;
  Vantor::Reference<EnvDisplay<false>> mModView;
  Sampler::LfoView mLfoView;
  Vantor::GLX::Form mPitchSection;
  Vantor::GLX::Button mPitchUp;
  Vantor::GLX::Button mPitchDown;
  Plexa::Control mPitch;
  Plexa::Control mReverse;
  Sampler::VoiceFxView mVoiceFx;
  Vantor::GLX::Form mMixSection;
  Vantor::GLX::Button mEnable;
  Plexa::Control mGain;
  Plexa::Control mPan;
};

template <class Each>
void ParamArea::ForEachSelectedGroup(Sampler::Selection& selection, Each each) {
  // A copy: an edit may revalidate the selection.
  for (const Vantor::Reference<Vantor::Object>& object : selection.GetSelection())
    if (object->IsA<Sampler::Group>()) each(static_cast<Sampler::Group&>(*object));
}

}  // namespace Kerf::Editor
