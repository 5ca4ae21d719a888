#include "audio/dsp/FindZeroX.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/system/Services.h"
#include "product/editor/SliceDisplay.h"
#include "product/editor/SliceMarkers.h"

#include <algorithm>
#include <cmath>

// The mouse on the slice markers, by the part and zone of the last hit test:
//
//   button  where                        action
//   ------  ---------------------------  ------------------------------------------
//   left    start or end, shift strip    shift drag (the end: of the next slice);
//                                        nothing on an own end
//   left    end, below                   length drag
//   left    start, below                 length drag of the previous slice with Alt
//                                        when it has no own length, else position drag
//   left    body, handle strip or Alt    a slice added at the nearest zero crossing
//   left    anything else                select and audition, sweeping
//   right   the trim parts               not taken (the display's own menu)
//   right   start or end, shift strip    nothing
//   right   start or end, or the strip   "Link Length" on the focus's own end, else erase
//   right   body above the strip         the slice menu
//
// Drag messages reach the gesture's transaction only when the movement changed.

namespace Kerf {

namespace GLX = Vantor::GLX;
using namespace SliceMarkersPrivate;
using Vantor::System::kModifierAlternate;
using Vantor::System::kModifierCommand;
using Vantor::System::kModifierShift;

namespace {

/// The movement last handed on; one mouse, so one for all layers.
float gDragMovement = 0.0f;

constexpr unsigned char kRightButton = 2;

void Play(SliceMarkers& markers, Sampler::Group& group) { markers.GetDisplay().PlaySlice(group); }

bool IsHandle(std::uint8_t part) { return part == kPartStart || part == kPartEnd; }

/// A drag of one setting of one slice.
class SliceTransaction final : public SliceMarkers::DragTransaction {
 public:
  using Type = Engine::SliceTransaction::Type;

  SliceTransaction(SliceMarkers& markers, GLX::Msg& msg, Sampler::Group& group, Type type)
      : mDisplay(markers.GetDisplay()), mGroup(group), mStep(Engine::SliceTransaction::Create(group, type).Get()) {
    GLX::EnableCapture(msg, true, type == Engine::SliceTransaction::kShift);
    markers.GetSelection().SetFocus(group);
    mInitial = InitialValue(markers.GetEngine(), group, type);
  }
  ~SliceTransaction() override {
    mStep = nullptr;
    mDisplay.KeepFocusAfterDrag(*mGroup, mStart);
  }

  void OnDrag(float distance) override {
    mStep->SetValue(static_cast<std::int32_t>(std::trunc(mInitial + distance)), 0);
  }

 private:
  static double InitialValue(Engine& engine, const Sampler::Group& group, Type type) {
    if (type == Engine::SliceTransaction::kShift) {
      const Engine::Slice* slice = GetSlice(engine.GetSlices(), group);
      return slice != nullptr ? slice->shift : 0;
    }
    const auto bounds = CalculateBounds(group);
    return type == Engine::SliceTransaction::kLength ? bounds.Get<2>() : bounds.Get<0>();
  }

  SliceDisplay& mDisplay;
  Vantor::Reference<Sampler::Group> mGroup;
  std::int32_t mStart = CalculateBounds(*mGroup).Get<0>();
  Vantor::Reference<Engine::SliceTransaction, false> mStep;
  double mInitial = 0.0;
};

/// Select and audition; sweeping focuses and plays each slice met.
class SelectTransaction final : public SliceMarkers::DragTransaction {
 public:
  SelectTransaction(SliceMarkers& markers, GLX::Msg& msg, std::uint8_t modifiers)
      : mMarkers(markers), mStep(*new (Vantor::Heap{}) Engine::Transaction(markers.GetEngine(), L"Select")) {
    GLX::EnableCapture(msg, true, false);
    Sampler::Group* group = markers.GroupAt(markers.GetIndex());
    if (group == nullptr) return;
    Sampler::Selection& selection = markers.GetSelection();
    if ((modifiers & kModifierCommand) != 0) {
      Toggle(*group);
    } else if ((modifiers & kModifierShift) != 0 && selection.GetSize() != 0) {
      SelectRange(*group);
    } else {
      markers.GetDisplay().SetFocus(*group);
      Play(markers, *group);
    }
    mCurrent = group;
    markers.Realign();
  }
  ~SelectTransaction() override { Release(); }

  void OnDrag(float) override {
    mMarkers.ProcessMouseOver(false);
    Sampler::Group* group = mMarkers.GroupAt(mMarkers.GetIndex());
    if (group == nullptr || group == mCurrent.Get()) return;
    Release();
    mMarkers.SendHover(*group);
    mMarkers.GetDisplay().SetFocus(*group);
    Play(mMarkers, *group);
    mCurrent = group;
  }

 private:
  void Toggle(Sampler::Group& group) {
    Sampler::Selection& selection = mMarkers.GetSelection();
    if (!selection.IsSelected(group)) {
      selection.Select(group);
      Play(mMarkers, group);
    } else if (selection.GetSize() >= 2) {
      selection.Deselect(group);
    }
  }
  /// The focus's slice to group's, both ends, either way round; group ends as the focus.
  void SelectRange(Sampler::Group& group) {
    Sampler::Selection& selection = mMarkers.GetSelection();
    const Engine::SliceMap& map = mMarkers.GetEngine().GetSlices();
    const Engine::Slice* focus = GetSlice(map, *static_cast<Sampler::Group*>(selection.GetFocusItem()));
    const Engine::Slice* clicked = GetSlice(map, group);
    if (focus == nullptr || clicked == nullptr) return;
    const Plexa::AbstractSelection::BulkAction bulk(selection);
    const unsigned int from = std::min(focus->order, clicked->order), to = std::max(focus->order, clicked->order);
    for (unsigned int index = from; index <= to && index < map.slices.GetSize(); ++index)
      selection.Select(*map.slices[index].value.group);
    selection.Select(group);
  }
  void Release() {
    if (mCurrent.Get() != nullptr) mMarkers.GetDisplay().ReleaseSlice(*mCurrent);
  }

  SliceMarkers& mMarkers;
  Vantor::Reference<Engine::Transaction> mStep;
  Vantor::Reference<Sampler::Group, false> mCurrent;
};

/// Erasing by sweeping with the right button: every marker crossed goes.
class EraseTransaction final : public SliceMarkers::DragTransaction {
 public:
  EraseTransaction(SliceMarkers& markers, GLX::Msg& msg)
      : mMarkers(markers), mStep(*new (Vantor::Heap{}) Engine::Transaction(markers.GetEngine(), L"Remove Slices")) {
    GLX::EnableCapture(msg, true, false);
    markers.SendHoverCleared();
    const std::uint8_t part = markers.GetPart();
    markers.ProcessMouseOver(true);
    Remove(markers.GetIndex() + (part == kPartEnd ? 1 : 0));
    FocusUnderPointer();
  }

  void OnDrag(float distance) override {
    mMarkers.ProcessMouseOver(false);
    const std::int32_t index = mMarkers.GetIndex();
    if (index == mLast) return;
    mLast = index;
    if (index < 0) return;
    // Moving right the crossed marker is this slice's start, moving left the next one's.
    Remove(distance >= 0.0f ? index : index + 1);
    FocusUnderPointer();
  }

 private:
  void Remove(std::int32_t index) {
    if (Sampler::Group* group = mMarkers.GroupAt(index)) mMarkers.GetEngine().RemoveSlice(*group, true);
  }
  void FocusUnderPointer() {
    mMarkers.ProcessMouseOver(true);
    mLast = mMarkers.GetIndex();
    if (Sampler::Group* group = mMarkers.GroupAt(mLast)) mMarkers.GetDisplay().SetFocus(*group);
  }

  SliceMarkers& mMarkers;
  Vantor::Reference<Engine::Transaction> mStep;
  std::int32_t mLast = -1;
};

}  // namespace

bool SliceMarkers::OnMessage(GLX::Object&, GLX::Msg& msg) {
  if (const unsigned char click = GLX::IsClick(msg)) {
    gDragMovement = 0.0f;
    return OnPress(msg, click);
  }
  if (const GLX::Point* offset = GLX::IsDrag(msg)) {
    const float movement = GLX::GetMouseDrag(*this, *offset).x;
    if (movement != gDragMovement) {
      gDragMovement = movement;
      // Held: the edit may let the layer's reference go.
      if (const Vantor::Reference<DragTransaction, false> drag = mDrag; drag.Get() != nullptr) drag->OnDrag(movement);
    }
    Update();
    return true;
  }
  if (msg.GetID() == GLX::MsgID::kMouseUp) {
    mDrag = nullptr;
    return true;
  }
  return false;
}

bool SliceMarkers::OnPress(GLX::Msg& msg, unsigned char click) {
  // A gesture left open ends before the next begins, so the two never share an undo step.
  mDrag = nullptr;
  if ((click & kRightButton) != 0) return OnRightPress(msg);
  return OnLeftPress(msg, Vantor::System::GetModifierKeys());
}

bool SliceMarkers::OnLeftPress(GLX::Msg& msg, std::uint8_t modifiers) {
  using Type = Engine::SliceTransaction::Type;
  const std::uint8_t part = mHit.part, zone = mHit.zone;
  const std::int32_t index = mHit.index;
  const auto drag = [&](std::int32_t at, Type type) {
    if (Sampler::Group* group = GroupAt(at)) mDrag = new (Vantor::Heap{}) SliceTransaction(*this, msg, *group, type);
    return true;
  };
  if (IsHandle(part) && zone == kZoneShift) {
    if (part == kPartEnd && GroupAt(index) != nullptr && mEngine->HasLength(*GroupAt(index))) return true;
    return drag(part == kPartEnd ? index + 1 : index, Engine::SliceTransaction::kShift);
  }
  if (part == kPartEnd) return drag(index, Engine::SliceTransaction::kLength);
  if (part == kPartStart) {
    Sampler::Group* previous = GroupAt(index - 1);
    if ((modifiers & kModifierAlternate) != 0 && previous != nullptr && !mEngine->HasLength(*previous))
      return drag(index - 1, Engine::SliceTransaction::kLength);
    return drag(index, Engine::SliceTransaction::kPosition);
  }
  if (part == kPartBody && (zone == kZoneStrip || (modifiers & kModifierAlternate) != 0)) {
    AddSliceAtPointer();
    return true;
  }
  mDrag = new (Vantor::Heap{}) SelectTransaction(*this, msg, modifiers);
  return true;
}

bool SliceMarkers::OnRightPress(GLX::Msg& msg) {
  const std::uint8_t part = mHit.part, zone = mHit.zone;
  if (part <= kPartTrimEnd) return false;
  if (IsHandle(part) && zone == kZoneShift) return true;
  if (IsHandle(part) || zone == kZoneStrip) {
    Sampler::Group* focus = static_cast<Sampler::Group*>(mSelection->GetFocusItem());
    if (part == kPartEnd && focus != nullptr && mEngine->HasLength(*focus)) {
      const Engine::Transaction step(*mEngine, L"Link Length");
      mEngine->ClearLength(*focus);
      return true;
    }
    mDrag = new (Vantor::Heap{}) EraseTransaction(*this, msg);
    return true;
  }
  if (Sampler::Group* group = GroupAt(mHit.index)) OpenMenu(*group);
  return true;
}

void SliceMarkers::AddSliceAtPointer() {
  DSP::Sample& sample = mEngine->GetSample();
  const int frames = static_cast<int>(sample.GetFrames());
  const int position =
      DSP::FindZeroX(sample, {0, frames}, static_cast<int>(mPointerX), mSampleView.GetSnapSensitivity());
  mDisplay.SetFocus(mEngine->AddSlice(position, true));
}

}  // namespace Kerf
