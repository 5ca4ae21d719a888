#include "product/editor/SliceCommands.h"

#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "product/engine/Properties.h"
#include "shell/Clipboard.h"

namespace Kerf {

namespace {

using Groups = Vantor::Array<Vantor::Reference<Sampler::Group>>;

Engine& EngineOf(Sampler::Selection& selection) { return static_cast<Engine&>(selection.GetEngine()); }

Sampler::Group* FocusOf(const Sampler::Selection& selection) {
  return static_cast<Sampler::Group*>(selection.GetFocusItem());
}

/// The selected groups held apart from the selection, which the edits may revalidate.
Groups Selected(const Sampler::Selection& selection) {
  Groups groups;
  for (const Vantor::Reference<Vantor::Object>& object : selection.GetSelection())
    groups.Append(Vantor::Reference<Sampler::Group>(static_cast<Sampler::Group&>(*object)));
  return groups;
}

std::int32_t StartOf(const Sampler::Group& group) { return CalculateBounds(group).Get<0>(); }

/// Edits that replace a group's settings carry a position too (the source's,
/// or the default): put the start back. Stored, not dragged: a position drag
/// clamps between the neighbours, and with every pasted slice on one start
/// those would hold it there until the step's end removed them all.
void RestoreStart(Sampler::Group& group, std::int32_t start) {
  const Nodal::Component::Record record(group.GetSettings());
  StoreValue(group.GetSettings().GetProperties(), kPosition, start);
}

}  // namespace

void ToggleLength(Sampler::Selection& selection) {
  Sampler::Group* focus = FocusOf(selection);
  if (focus == nullptr) return;
  Engine& engine = EngineOf(selection);
  const Engine::Transaction step(engine, L"Toggle Length");
  const bool clear = engine.HasLength(*focus);
  for (const Vantor::Reference<Sampler::Group>& group : Selected(selection)) {
    if (clear) {
      engine.ClearLength(*group);
    } else if (!engine.HasLength(*group)) {
      const std::int32_t length = CalculateBounds(*group).Get<2>();
      Engine::SliceTransaction::Create(*group, Engine::SliceTransaction::kLength)
          ->SetValue(static_cast<std::int32_t>(0.75 * length), 0);
    }
  }
}

void ToggleLoopFlag(Sampler::Selection& selection, Engine::LoopFlags flag) {
  Sampler::Group* focus = FocusOf(selection);
  if (focus == nullptr) return;
  const Engine::Slice* slice = GetSlice(EngineOf(selection).GetSlices(), *focus);
  const bool on = slice != nullptr && ((slice->loopFlags >> flag) & 1u) != 0;
  SetLoopFlag(selection, flag, !on);
}

void SetLoopFlag(Sampler::Selection& selection, Engine::LoopFlags flag, bool on) {
  if (FocusOf(selection) == nullptr) return;
  Engine& engine = EngineOf(selection);
  const Engine::Transaction step(engine, L"Set Loop Mode");
  for (const Vantor::Reference<Sampler::Group>& group : Selected(selection)) engine.SetLoopFlag(*group, flag, on);
}

void SliceMarkersPrivate::Reset(Sampler::Selection& selection) {
  if (FocusOf(selection) == nullptr) return;
  const Engine::Transaction step(EngineOf(selection), L"Reset Slice");
  for (const Vantor::Reference<Sampler::Group>& group : Selected(selection)) {
    const std::int32_t start = StartOf(*group);
    group->Reset();
    RestoreStart(*group, start);
  }
}

void Copy(const Sampler::Group& group) {
  const Vantor::Array<unsigned char> bytes = group.Copy();
  ORV::SetClipboard(kSliceSettingsClipboard).Append(bytes.GetView());
}

bool CanPaste() { return ORV::GetClipboard(kSliceSettingsClipboard).GetSize() != 0; }

void Paste(Sampler::Selection& selection) {
  if (FocusOf(selection) == nullptr || !CanPaste()) return;
  // A copy: the view lasts only until the clipboard is next set.
  const Vantor::Array<unsigned char> bytes(ORV::GetClipboard(kSliceSettingsClipboard));
  const Engine::Transaction step(EngineOf(selection), L"Paste Slice");
  for (const Vantor::Reference<Sampler::Group>& group : Selected(selection)) {
    const std::int32_t start = StartOf(*group);
    group->Paste(bytes.GetView());
    RestoreStart(*group, start);
  }
}

}  // namespace Kerf
