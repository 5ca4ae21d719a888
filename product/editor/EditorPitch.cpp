// The pitch step of the selected slices, from the pitch buttons and the '-' and '+' keys.

#include "audio/network/ParamTransaction.h"
#include "audio/network/Transaction.h"
#include "audio/sampler/Group.h"
#include "framework/system/Services.h"
#include "instrument/ui/ValueDisplay.h"
#include "product/editor/EditorPrivate.h"

namespace Kerf::Editor {

namespace {

/// A slice's pitch is parameter 0 of its group.
constexpr std::uint16_t kPitch = 0;
constexpr float kFineStep = 0.1f;

}  // namespace

void Editor::IncrementPitch(float step) {
  const bool fine = (Vantor::System::GetModifierKeys() & Vantor::System::kModifierShift) != 0;
  Sampler::Group* focus = Private::FocusOf(*mSelection);
  if (!focus) return;
  const Nodal::Transaction transaction(GetModule(), Vantor::WStringView(L"Increment Pitch", 15));
  if (fine) step *= kFineStep;
  for (const Vantor::Reference<Sampler::Group>& group : Private::SelectedGroups(*mSelection)) {
    Nodal::Param::Component& parameters = group->GetParameters();
    Nodal::SetReal(parameters, kPitch, Nodal::GetReal(parameters, kPitch) + step);
  }
  if (Plexa::ValueDisplay* display = Plexa::GetValueDisplay(*this)) display->Display(focus->GetParameters(), kPitch);
}

}  // namespace Kerf::Editor
