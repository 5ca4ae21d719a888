#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/widgets/Popup.h"
#include "instrument/ui/Control.h"
#include "instrument/ui/GenericControl.h"
#include "instrument/ui/HintFile.h"
#include "instrument/ui/LfoDisplay.h"
#include "instrument/ui/ModulatorView.h"

namespace Sampler {

/// The view of one LFO of the focused group: its shape display, the
/// tempo-sync menu ("Off", "Sync", "Lock") and the shape, phase, speed and
/// division controls. Edits reach every selected group; a sync choice is
/// one undo step "Set Lfo Sync". Without a focus group everything is
/// unbound and the sync control disabled. Main thread.
class LfoView final : public ModulatorView {
  VANTOR_OBJECT_CLASS(LfoView, ModulatorView, "Sampler::LfoView")
 public:
  /// The texts of sync modes 0 (free running), 1 (tempo sync) and 2 (tempo
  /// sync, phase locked to the song position).
  static constexpr const wchar_t* kSyncModes[3] = {L"Off", L"Sync", L"Lock"};
  /// Shape, phase, speed, division.
  static constexpr unsigned int kControlCount = 4;

  LfoView(Selection& selection, const Plexa::HintFile& hints, Vantor::GLX::Style& style);
  ~LfoView() override;

  /// Binds the display and controls to LFO GetIndex() of the focus group.
  void OnUpdate() override;
  /// Fills the sync popup's menu.
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;

  Plexa::LfoDisplay& GetLfoDisplay() const noexcept { return *mLfoDisplay; }
  Detail::GenericControl<Vantor::GLX::Popup>& GetSyncControl() const noexcept { return *mSync; }
  Plexa::Control& GetControl(unsigned int i) const noexcept { return *mControls[i]; }

 private:
  void SetSyncMode(unsigned int mode);
  void Unbind();

  Vantor::Reference<Plexa::LfoDisplay> mLfoDisplay;
  Vantor::Reference<Detail::GenericControl<Vantor::GLX::Popup>> mSync;
  Vantor::Reference<Plexa::Control> mControls[kControlCount];
};

}  // namespace Sampler
