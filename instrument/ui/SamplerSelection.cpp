/*
 * Keeps the shared group selection in step with one engine. The engine's change signal leads to
 * Invalidate and Notify, and the three hooks answer which groups may stay, what replaces an empty
 * selection and which component a group offers. BeginPropertySetTransaction uses the last of these
 * to open an undo record per selected group.
 */
#include "instrument/ui/SamplerSelection.h"

#include "audio/network/Log.h"
#include "audio/sampler/Engine.h"
#include "audio/sampler/Group.h"
#include "framework/system/DebugPrint.h"

namespace Sampler {

namespace {

/// The module says so just before it saves its properties: nothing changed.
constexpr unsigned int kIgnoredCode = Nodal::Module::kPropertiesEncoding;
constexpr std::uint32_t kAllFlags = 0xFFFFFFFFu;

}  // namespace

Selection::Selection(Engine& engine)
    : mEngine(engine), mListener(engine.GetChangeSignal(), [this](unsigned int code) { OnEngineChanged(code); }) {}

void Selection::OnEngineChanged(unsigned int code) {
  if (code == kIgnoredCode) return;
  // Revalidation is asked for first, so a view reading the selection from within Notify does so
  // after the request.
  Invalidate();
  Notify(ChangeFlags(kAllFlags));
}

bool Selection::SelectAll() {
  // A copy, because the list itself is reordered below; its references also keep the old groups
  // alive for the comparison.
  const Vantor::Array<Vantor::Reference<Vantor::Object>> before(GetSelection());
  {
    const BulkAction bulk(*this);
    const Vantor::Reference<Vantor::Object> focus(GetFocus());
    for (Group& group : mEngine->GetComponent().GetGroups()) Select(group);
    if (focus.Get()) SetFocus(*focus);
  }
  // Selecting moves each group to the end, so compare the outcome, not the steps.
  const Objects after = GetSelection();
  // With groups A and B already selected in that order, Select(A) gives B, A and Select(B) gives
  // A, B again, which alone counts as no change.
  if (after.GetSize() != before.GetSize()) return true;
  for (unsigned int i = 0; i < after.GetSize(); ++i)
    if (after[i].Get() != before[i].Get()) return true;
  return false;
}

bool Selection::OnValidate(const Vantor::Object& object) const {
  if (!object.IsA<Group>()) return false;
  const Group& group = static_cast<const Group&>(object);
  // Compares the module by address, so a group of another engine fails even when its contents are
  // equal.
  return &group.GetComponent().GetModule() == mEngine.Get() && !group.IsPendingDeletion();
}

void Selection::OnClear() {
  // The list's last end holds index 0.
  Group* first = mEngine->GetComponent().GetGroups().GetFirstGroup();
  if (!first) {
    Vantor::Debug::Detail::Print(Nodal::Core::log, Vantor::Debug::kLogFailure, "Sampler::Selection no groups");
    return;
  }
  Select(*first);
}

Vantor::Object* Selection::OnGetComponent(Vantor::Object& object, const Vantor::ObjectClass& componentClass) {
  if (!object.IsA<Group>()) return nullptr;
  const Group& group = static_cast<const Group&>(object);
  Nodal::Component* const components[] = {&group.GetParameters(), &group.GetVoiceFX(), &group.GetMatrix(),
                                          &group.GetSettings()};
  // The array order decides when several components match, as with a base class: parameters win
  // over voice effects, then matrix, then settings.
  for (Nodal::Component* component : components)
    if (component->GetClass().Is(componentClass)) return component;
  return nullptr;
}

Vantor::Reference<Records> BeginPropertySetTransaction(Plexa::Selection<Nodal::Module, Vantor::Object>& selection,
                                                       Vantor::WStringView label) {
  Vantor::Reference<Records> records(new (Vantor::Heap{}) Records());
  for (const Vantor::Reference<Vantor::Object>& object : selection.GetSelection()) {
    Vantor::Object* settings = selection.OnGetComponent(*object, Nodal::PropertySet::kObjectType);
    // A group without a matching component gets no record, so the result can be shorter than the
    // selection.
    if (!settings) continue;
    records->GetValue().Append(Vantor::Reference<Vantor::ObjectOf<Nodal::Component::Record>>(
        new (Vantor::Heap{}) Vantor::ObjectOf<Nodal::Component::Record>(static_cast<Nodal::PropertySet&>(*settings),
                                                                        label)));
  }
  return records;
}

}  // namespace Sampler
