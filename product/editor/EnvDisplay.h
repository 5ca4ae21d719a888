#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/widgets/Button.h"
#include "instrument/ui/EnvelopeDisplay.h"
#include "instrument/ui/GenericControl.h"
#include "instrument/ui/ModulatorView.h"
#include "product/editor/EnvDisplayControl.h"
#include "product/editor/ParamArea.h"

#include <cstdint>

namespace Sampler {
class Group;
}

namespace Kerf::Editor {

/// The page of the area's "Amp" tab (amp) or "Mod" tab: the envelope's
/// curve above its "Gate" switch and attack, hold, decay and velocity
/// controls. The area connects it to the focused slice and disconnects it
/// without one; edits reach every selected slice. In gate mode the hold
/// stage is neither drawn nor editable. Main thread.
template <bool amp>
class ParamArea::EnvDisplay final : public Sampler::ModulatorView {
  VANTOR_OBJECT_CLASS(EnvDisplay, Sampler::ModulatorView,
                      amp ? "Kerf::Editor::ParamArea::EnvDisplay<true>" : "Kerf::Editor::ParamArea::EnvDisplay<false>")
 public:
  explicit EnvDisplay(Editor& page);
  ~EnvDisplay() override;

  /// Shows envelope index of group (the amplitude envelope is the only one
  /// of its kind); with enabled false only what stays editable with the
  /// envelope off takes input.
  void Connect(Sampler::Group& group, bool enabled, unsigned int index);
  void Disconnect();
  /// The gate switch: every selected slice to the opposite of the focused one, as one step.
  void ToggleSustain();

  void OnUpdate() override;

  Plexa::EnvelopeDisplay& GetGraph() const noexcept { return *mGraph; }
  Sampler::Detail::GenericControl<Vantor::GLX::Button>& GetGateControl() const noexcept { return *mGateControl; }
  Plexa::Control& GetControl(EnvControl i) const noexcept { return *mControls[i]; }
  /// The gate mode as read at the last Connect.
  bool IsGateOn() const noexcept { return mGateOn; }

 private:
  /// The gate mode of envelope index of group.
  static bool GateOf(const Sampler::Group& group, unsigned int index);
  /// Where the envelope's attack stands among parameters; their count when it is not there.
  static unsigned int FirstPosition(const Nodal::Param::Component& parameters, unsigned int index);

  Editor& mPage;
  Vantor::Reference<Plexa::EnvelopeDisplay> mGraph;
  bool mGateOn = false;
  Vantor::Reference<Sampler::Detail::GenericControl<Vantor::GLX::Button>> mGateControl;
  Vantor::Reference<EnvDisplayControl> mControls[kEnvControls];
};

extern template class ParamArea::EnvDisplay<true>;
extern template class ParamArea::EnvDisplay<false>;

}  // namespace Kerf::Editor
