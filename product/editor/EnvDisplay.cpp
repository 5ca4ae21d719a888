/*
 * Shows one envelope of a sampler group as a graph with a gate switch and parameter controls, and
 * writes the gate switch back to the selected groups. Connect finds where the envelope's
 * parameters begin in the group's key list, hooks the graph and the controls to the positions from
 * there, and stores the gate mode that OnUpdate later draws. ToggleSustain changes the groups but
 * not that stored mode, so the new mode shows only after another Connect. The amplitude form has
 * one fixed envelope, while the modulation form picks one by index.
 */
#include "product/editor/EnvDisplay.h"

#include "audio/sampler/Group.h"
#include "audio/sampler/ParamIDs.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"
#include "instrument/ui/Hint.h"
#include "instrument/ui/ModulationEdits.h"
#include "product/editor/Editor.h"
#include "product/editor/Placement.h"
#include "product/engine/Engine.h"

namespace Kerf::Editor {

namespace {

namespace GLX = Vantor::GLX;
using Placement::Look;

/// Parameters an envelope has in the modulation envelopes' id table.
constexpr unsigned int kModEnvStride = 6;
// The id table is flat, so its size gives the envelope count: 12 entries would make 2 envelopes.
constexpr unsigned int kModEnvelopes = std::size(Sampler::kModEnvParamIDs) / kModEnvStride;

/// Where key stands among the component's parameters; the count when it is not there.
unsigned int PositionOf(const Nodal::Param::Component& component, Vantor::Key32 key) {
  const Vantor::Array<Vantor::Key32>& keys = component.GetAllocation().GetKeys();
  for (unsigned int i = 0; i < keys.GetSize(); ++i)
    if (keys[i] == key) return i;
  return keys.GetSize();
}

void PlaceParam(GLX::Object& child, GLX::Object& strip, const Plexa::HintFile& hints, Vantor::Key32 hint) {
  child.SetStyle(Look(StyleID::kParamAreaParam));
  child.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  Plexa::SetHint(child, hints, hint);
  child.SetParent(strip);
}

}  // namespace

template <bool amp>
ParamArea::EnvDisplay<amp>::EnvDisplay(Editor& page)
    : ModulatorView(page.GetSelection(), Look(StyleID::kParamAreaModulator)),
      mPage(page),
      mGraph(new (Vantor::Heap{}) Plexa::EnvelopeDisplay()),
      mGateControl(new (Vantor::Heap{}) Sampler::Detail::GenericControl<GLX::Button>(Vantor::WString(L"Gate"))) {
  GetDisplay().SetContent(*mGraph);
  const Plexa::HintFile& hints = page.GetHints();
  PlaceParam(*mGateControl, GetParameters(), hints, Vantor::Key32("Gate"));
  GLX::SetEventHandlerVoid(mGateControl->GetWidget(), GLX::MsgID::kMouseDown, [this] { ToggleSustain(); });
  for (unsigned int i = 0; i < kEnvControls; ++i) {
    mControls[i] = new (Vantor::Heap{}) EnvDisplayControl(kEnvLabels[i]);
    PlaceParam(*mControls[i], GetParameters(), hints, kEnvHintIDs[i]);
  }
  // Starts with the controls and the gate switch unconnected; they come to life with the first
  // successful Connect.
  Disconnect();
}

template <bool amp>
ParamArea::EnvDisplay<amp>::~EnvDisplay() = default;

template <bool amp>
bool ParamArea::EnvDisplay<amp>::GateOf(const Sampler::Group& group, unsigned int index) {
  if constexpr (amp)
    return group.SustainEnabled();
  else
    return group.ModEnvSustainEnabled(index);
}

template <bool amp>
unsigned int ParamArea::EnvDisplay<amp>::FirstPosition(const Nodal::Param::Component& parameters, unsigned int index) {
  if constexpr (amp) {
    return PositionOf(parameters, Sampler::kAmpEnvParamIDs[0]);
  } else {
    // Stops an index beyond the table before it is read. The count returned instead fails the
    // range test in Connect, which then disconnects.
    if (index >= kModEnvelopes) return parameters.GetAllocation().GetCount();
    // Each envelope starts a whole stride after the one before: index 1 looks up table entry 6.
    return PositionOf(parameters, Sampler::kModEnvParamIDs[kModEnvStride * index]);
  }
}

template <bool amp>
void ParamArea::EnvDisplay<amp>::Connect(Sampler::Group& group, bool enabled, unsigned int index) {
  ModulatorView::Connect(static_cast<std::uint8_t>(index));
  Nodal::Param::Component& parameters = group.GetParameters();
  const unsigned int base = FirstPosition(parameters, index);
  // A group without this envelope's four parameters has nothing to show.
  if (base + kEnvControls > parameters.GetAllocation().GetCount()) {
    Disconnect();
    return;
  }
  // Read before the graph is connected, because the graph takes the inverted gate mode as an
  // argument.
  mGateOn = GateOf(group, index);
  mGraph->Connect(parameters, !mGateOn, false, base);
  for (unsigned int i = 0; i < kEnvControls; ++i) {
    // Controls take consecutive positions from base, so the group must keep these parameters side
    // by side and in the order of the control indices.
    mControls[i]->Connect(parameters, base + i, GetSelection());
    // The amplitude envelope's velocity stays editable with the envelope off. OnUpdate sets the
    // hold control again from the gate mode.
    mControls[i]->Enable((amp && i == kVelocity) || enabled);
  }
  GLX::EnableBranch(*mGateControl, enabled);
}

template <bool amp>
void ParamArea::EnvDisplay<amp>::Disconnect() {
  mGraph->Disconnect();
  for (const Vantor::Reference<EnvDisplayControl>& control : mControls) control->Disconnect();
  GLX::EnableBranch(*mGateControl, false);
  Update();
}

template <bool amp>
void ParamArea::EnvDisplay<amp>::OnUpdate() {
  ModulatorView::OnUpdate();
  const Sampler::Group* focus = Sampler::GetFocusGroup(GetSelection());
  if (!focus) return;
  GLX::Button& gate = mGateControl->GetWidget();
  GLX::SetText(gate, Vantor::WString(mGateOn ? L"On" : L"Off"), Vantor::Key32());
  // Only the amplitude envelope is asked whether it is enabled; a modulation envelope counts as on
  // here.
  const bool on = !amp || focus->AmpEnvEnabled();
  GLX::Select(gate, mGateOn && on);
  // Hold takes input only with the gate mode off. An unconnected control is left as Disconnect set
  // it.
  if (mControls[kHold]->IsConnected()) mControls[kHold]->Enable(!mGateOn && on);
}

template <bool amp>
void ParamArea::EnvDisplay<amp>::ToggleSustain() {
  Sampler::Selection& selection = GetSelection();
  const Sampler::Group* focus = Sampler::GetFocusGroup(selection);
  // Leaves before the transaction is opened, so a click with nothing to change opens no step.
  if (!selection || !focus) return;
  const Engine::Transaction transaction(mPage.GetEngine(), L"Toggle Gate Mode");
  const std::uint32_t index = GetIndex();
  // Worked out once, before the loop. Flipping each group by itself would keep a mixed selection
  // mixed; this way a focused group that is on and another that is off both end up off.
  const bool on = !GateOf(*focus, index);
  ForEachSelectedGroup(selection, [&](Sampler::Group& group) {
    if constexpr (amp)
      group.EnableSustain(on);
    else
      group.EnableModEnvSustain(index, on);
  });
}

// The member definitions live in this source file and the header declares both forms extern, so
// other files link against these two instantiations.
template class ParamArea::EnvDisplay<true>;
template class ParamArea::EnvDisplay<false>;

}  // namespace Kerf::Editor
