/*
 * Edits slices by changing the settings of their groups, not the slice map, which GetSlices
 * derives again after a change. Adding and removing each run inside one named transaction, so
 * their several property changes belong to one step. Changing a loop flag records the settings of
 * the one group and then has the component update its map.
 */
#include "product/engine/EngineImpl.h"

#include "audio/network/Log.h"
#include "framework/system/DebugPrint.h"
#include "product/engine/SliceLoop.h"

namespace Kerf {

Sampler::Group& EngineImpl::AddSlice(std::int32_t position, bool copySettings) {
  // A copy, because cut points into it and the GetSlices call further down may rebuild the cached
  // map.
  const SliceMap before = GetSlices();
  const unsigned int at = before.slices.InsertionPoint(position);
  if (at < before.slices.GetSize() && before.slices[at].key == position) {
    Vantor::Debug::Detail::Print(Nodal::Core::log, Vantor::Debug::kLogFailure, "Kerf AddSlice at existing position");
    return *before.slices[at].value.group;
  }
  const Transaction step(*this, L"Add Slice");
  // The slice the new one cuts in two, if any.
  const Slice* cut = at > 0 ? &before.slices[at - 1].value : nullptr;
  Sampler::Group& group = Sampler::Group::Create(*this);
  mLastPlayed = &group;
  if (copySettings && cut) {
    group.Paste(cut->group->Copy().GetView());
    // These three describe the region of the cut slice; the pasted position is replaced below.
    for (const Vantor::Key32 key : {kLoop, kLength, kShift}) ClearSliceProperty(group, key, {});
  }
  group.SetIndex(at);
  SetSliceProperty(group, kPosition, position, {});
  if (cut && (cut->flags & Slice::kOwnLength)) {
    Sampler::Group& shortened = *cut->group;
    const std::int32_t length = ReadValue<std::int32_t>(shortened.GetSettings().GetProperties(), kLength, 0);
    // Looked up again because the new slice has changed the bounds. An own length of 800 is
    // cleared when available falls to 500, but stays when it falls to 900.
    if (const Slice* now = GetSlice(GetSlices(), shortened); now && now->available < length)
      ClearSliceProperty(shortened, kLength, {});
  }
  SetDirtyFlag();
  return group;
}

void EngineImpl::RemoveSlice(Sampler::Group& group, bool choke) {
  if (GetComponent().GetGroups().GetCount() <= 1) return;
  const Vantor::Reference<Sampler::Group> held(&group);
  const Transaction step(*this, L"Remove Slice");
  const std::int32_t trimStart = GetSampleRef().GetTrim().Get<0>();
  // Done before Discard, while the group still has its bounds and its neighbour.
  if (Sampler::Group* next = group.GetPrevious(); next && CalculateBounds(group).Get<0>() == trimStart)
    SetSliceProperty(*next, kPosition, trimStart, L"Set Property");
  group.Discard(choke);
  SetDirtyFlag();
}

void EngineImpl::SetLoopFlag(Sampler::Group& group, LoopFlags flag, bool on) {
  {
    const Nodal::Component::Record record(group.GetSettings(), L"Set Loop Mode");
    Vantor::File::PropertySet& settings = group.GetSettings().GetProperties();
    const auto bounds = CalculateBounds(group);
    const std::int32_t start = bounds.Get<0>(), length = bounds.Get<2>();
    const LoopValue stored = ReadValue<LoopValue>(settings, kLoop, DefaultLoop(start, length));
    ClampedLoop loop = ClampLoop(start, length, stored.start, stored.length);
    if (flag == kLoopUnlinked && on && loop.length == length) {
      // A loop over the whole slice has no region of its own to keep: back to the middle half.
      RemoveValue(settings, kLoop);
      // The bounds are taken afresh after the removal. A slice at 1000 with length 402 gets a loop
      // at 1100 with length 200.
      const auto now = CalculateBounds(group);
      const LoopValue middle = DefaultLoop(now.Get<0>(), now.Get<2>());
      loop = ClampLoop(now.Get<0>(), now.Get<2>(), middle.start, middle.length);
    }
    const std::uint32_t bit = 1u << (flag & 31);
    const std::uint32_t flags = (stored.flags & ~bit) | (on ? bit : 0u);
    // Stores the clamped region, so switching any flag also pulls a stored loop inside the slice.
    StoreValue(settings, kLoop, LoopValue{flags, loop.start, loop.length, stored.crossFade});
  }
  GetComponent().UpdateMap(Edit());
}

}  // namespace Kerf
