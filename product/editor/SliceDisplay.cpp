// The display's tree, its update pass and the play cursor.

#include "product/editor/SliceDisplay.h"

#include "audio/sampler/VoiceBlockImpl.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/ViewPortScrolling.h"
#include "instrument/engine/InterfaceObject.h"
#include "instrument/engine/iDrumMap.h"
#include "product/editor/NewestVoice.h"
#include "product/editor/Styles.h"
#include "product/engine/Engine.h"
#include "product/engine/Properties.h"

#include <algorithm>

namespace Kerf {

namespace GLX = Vantor::GLX;
using Vantor::Key32;

namespace {

constexpr Key32 kLooped{"Looped"};
constexpr Key32 kActive{"Active"};
constexpr Key32 kTrimMarkers{"Trim"};

// Engine's loop flags are bit numbers, so each is shifted into a mask before it is tested against
// a slice's loopFlags.
constexpr std::uint32_t kLoopOn = 1u << Engine::kLoopEnabled;
constexpr std::uint32_t kLoopUnlinked = 1u << Engine::kLoopUnlinked;
constexpr unsigned char kEnterMode = GLX::kEnterFade;

// Null both when nothing has the focus and when the focused object is not a group, so callers need
// a single check.
Sampler::Group* FocusOf(const Sampler::Selection& selection) {
  Vantor::Object* focus = selection.GetFocus();
  return focus && focus->IsA<Sampler::Group>() ? static_cast<Sampler::Group*>(focus) : nullptr;
}

/// A floating layer over the whole content of view.
void Float(GLX::Object& layer, DSP::SampleDisplay& view) {
  layer.SetAlignment(GLX::kPositioningFloat, GLX::kOrientationFit, GLX::kOrientationFit);
  // The content is the parent, not the view itself, so a layer shares the frame axis of the
  // waveform.
  layer.SetParent(view.GetContentObject());
}

// Each layer changes only on a new value: a change realigns or restyles
// the whole content.
void ShowRange(DSP::SampleDisplay::Markers& markers, bool loop, double start, double length) {
  if (markers.GetRange(loop) == DSP::SampleDisplay::Markers::FrameRange(start, length)) return;
  markers.SetRange(loop, start, length);
}

void ShowLoop(DSP::SampleDisplay::Markers& markers, bool on) {
  if (((markers.GetFlags() & DSP::SampleDisplay::Markers::kLoop) != 0) != on) markers.EnableLoop(on);
}

void ShowState(GLX::Object& object, Key32 state, bool on) {
  if (object.CheckState(state) == on) return;
  if (on)
    object.SetState(state, 0);
  else
    object.ClearState(state);
}

}  // namespace

// The layers take mEngine and mSampleDisplay in their constructors. Members are initialized in the
// order the header declares them, so both have to stay declared before the layers.
SliceDisplay::SliceDisplay(Sampler::Selection& selection)
    : mEngine(static_cast<Engine&>(selection.GetEngine())),
      mSelection(selection),
      mSelectionListener(*mSelection, [this](Plexa::AbstractSelection::ChangeFlags) { Update(); }),
      mName(new (Vantor::Heap{}) DSP::SampleDisplay::NameDisplay(mSampleDisplay)),
      mSelected(new (Vantor::Heap{}) Selection(mEngine, false)),
      mHover(new (Vantor::Heap{}) Selection(mEngine, false)),
      mDim(new (Vantor::Heap{}) Selection(mEngine, true)),
      mMarkers(new (Vantor::Heap{}) SliceMarkers(*this, {this, &Private::Callback})),
      mRangeMarkers(new (Vantor::Heap{}) MarkersX(mSampleDisplay)),
      mTrimMarkers(new (Vantor::Heap{}) MarkersX(mSampleDisplay)) {
  // Its own id, so the sample view styles only the range markers.
  mTrimMarkers->SetID(kTrimMarkers);
  SetStyle(styles->Get(StyleID::kSliceDisplay));
  SetAxis(true, false, false, false);
  mSampleDisplay.SetStyle(styles->Get(StyleID::kSliceDisplaySampleDisplay));
  mSampleDisplay.SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
  mSampleDisplay.SetParent(*this);
  mTrimMarkers->SetStyle(styles->Get(StyleID::kSliceDisplayTrim));
  mSelected->SetStyle(styles->Get(StyleID::kSliceDisplaySelection));
  mHover->SetStyle(styles->Get(StyleID::kSliceDisplayHighlight));
  mDim->SetStyle(styles->Get(StyleID::kSliceDisplayDim));

  for (GLX::Object* layer : {static_cast<GLX::Object*>(mHover.Get()), static_cast<GLX::Object*>(mSelected.Get()),
                             static_cast<GLX::Object*>(mDim.Get()), static_cast<GLX::Object*>(mMarkers.Get())})
    Float(*layer, mSampleDisplay);
  // Each call puts its layer below all the others, so the order counts: the hover overlay goes
  // down first and the selected one then ends up beneath it. The loop after this does the reverse
  // with SendTop, which leaves the trim markers above the range markers.
  mHover->SendBottom();
  mSelected->SendBottom();
  for (MarkersX* markers : {mRangeMarkers.Get(), mTrimMarkers.Get()}) {
    markers->SendTop();
    // Neither range moves as a whole from the start; EnableTrim later turns this on for the trim
    // markers alone.
    markers->EnableDragMove(false);
  }
  for (GLX::Object* layer : {static_cast<GLX::Object*>(mRangeMarkers.Get()), static_cast<GLX::Object*>(mSelected.Get()),
                             static_cast<GLX::Object*>(mHover.Get())})
    GLX::SkipEnter(*layer, kEnterMode);
  mRangeMarkers->SetPosition(kNoCursor);
  // The first update brings them in.
  GLX::SkipExit(*mMarkers, false);
  EnableOnClock(true);
  Update();
}

// The sample view is a member, not a heap object, so it leaves the tree here, before the members
// and the base class are destroyed.
SliceDisplay::~SliceDisplay() { mSampleDisplay.Detach(); }

bool SliceDisplay::SetSample(DSP::Sample& sample) {
  if (!mSampleDisplay.SetSample(sample, {0, DSP::SampleDisplay::kWhole})) return false;
  // OnClock multiplies a voice's position by this to get frames: with a resolution of 4, position
  // 400 is frame 100. The line is reached only when the view took a new sample; otherwise the
  // scale stays as it was.
  mCursorScale = 1.0f / mEngine.GetResolution();
  return true;
}

void SliceDisplay::EnableTrim(bool on) noexcept {
  mTrimMarkers->EnableDragMove(on);
  SetFlag(kTrimMode, on);
}

void SliceDisplay::HoverTrim(bool on) noexcept { SetFlag(kTrimHover, on); }

// The two flags are independent bits, and the slice layers return only when both are gone. With
// trim mode and hover on, mFlags is 0x03; the pointer leaving makes it 0x01, which still hides
// them. An unchanged value asks for no update, so repeated hover calls cost nothing.
void SliceDisplay::SetFlag(std::uint8_t flag, bool on) noexcept {
  const std::uint8_t flags = on ? (mFlags | flag) : (mFlags & ~flag);
  if (flags == mFlags) return;
  mFlags = flags;
  Update();
}

void SliceDisplay::SelectAll() { mSelection->SelectAll(); }

void SliceDisplay::SelectNone() {
  const Plexa::AbstractSelection::BulkAction bulk(*mSelection);
  // Read before SelectNone and held by a reference across it, so that the same object can be
  // focused again afterwards.
  const Vantor::Reference<Vantor::Object> focus(mSelection->GetFocus());
  mSelection->SelectNone();
  if (focus.Get()) mSelection->SetFocus(*focus);
}

void SliceDisplay::ZoomOut() { GLX::RevealAll(mSampleDisplay); }

void SliceDisplay::ZoomTrim() {
  const Sampler::SampleRef::Range trim = mEngine.GetSampleRef().GetTrim();
  GLX::Zoom(mSampleDisplay, false, kZoomSeconds, static_cast<float>(trim.Get<0>()), static_cast<float>(trim.Get<1>()),
            kZoomMargin);
}

void SliceDisplay::ZoomSlice(const Sampler::Group& group) {
  // Element 0 of the bounds is the start and element 2 the length, both in frames; Zoom takes a
  // start and a length, as ZoomTrim also passes them.
  const auto bounds = CalculateBounds(group);
  GLX::Zoom(mSampleDisplay, false, kZoomSeconds, static_cast<float>(bounds.Get<0>()),
            static_cast<float>(bounds.Get<2>()), kZoomMargin);
}

void SliceDisplay::SetFocus(Sampler::Group& group) {
  const Vantor::Object* before = mSelection->GetFocus();
  mSelection->SetFocus(group);
  // Compares the selection's focus before and after instead of testing group, so the view stays
  // put whenever the call moved nothing. The old pointer is only compared, never dereferenced.
  if (mSelection->GetFocus() == before) return;
  const auto bounds = CalculateBounds(group);
  GLX::Reveal(mSampleDisplay, false, static_cast<float>(bounds.Get<0>()), static_cast<float>(bounds.Get<2>()),
              kZoomMargin);
}

// Does nothing unless the drag's step removed the slice. Otherwise it finds the slice that took
// over the range, records the merge in mMerge for RefocusMerged, and moves the focus there.
void SliceDisplay::KeepFocusAfterDrag(Sampler::Group& dragged, std::int32_t start) {
  if (!dragged.IsPendingDeletion()) return;
  // The map's starts ascend: the last one not past the slice's start took its
  // range. The map may not have heard of the removal yet.
  const std::int32_t now = ReadValue<std::int32_t>(dragged.GetSettings().GetProperties(), kPosition, 0);
  const Engine::Slice* merger = nullptr;
  // Slices pending deletion are skipped, the dragged one among them. The first one left is taken
  // whatever its start, as the fallback when all starts lie past now; after that only starts up to
  // now replace it. With 0, 1000 and 3000 left and now at 1000, the slice at 1000 is chosen.
  for (const auto& entry : mEngine.GetSlices().slices)
    if (!entry.value.group->IsPendingDeletion() && (merger == nullptr || entry.value.start <= now))
      merger = &entry.value;
  if (merger == nullptr) return;
  const Nodal::Network& network = mEngine.GetNetwork();
  mMerge = {network.GetOlder(*network.GetCurrent()), network.GetPosition(), start, merger->start, false};
  FocusMerger(*merger->group);
}

void SliceDisplay::FocusMerger(Sampler::Group& merger) {
  SetFocus(merger);
  Plexa::Engine::QueryInterface<Plexa::Engine::iDrumMap>(mEngine).SetFocus(Vantor::Key32(merger.GetIndex()));
}

void SliceDisplay::RefocusMerged() {
  if (mMerge.step == nullptr) return;
  // A step discarded for a new one is in the history no more.
  if (mMerge.step->GetList() == nullptr) {
    mMerge.step = nullptr;
    return;
  }
  // The history position tells which side of the merge is showing. With the merge recorded at
  // position 5, an undo to 4 makes this true and focuses the dragged slice; a further undo to 3
  // changes nothing, and a redo back to 5 focuses the merger. Storing the side in mMerge.undone
  // makes each crossing act once, so a focus the user sets in between is left alone.
  const bool undone = mEngine.GetNetwork().GetPosition() < mMerge.position;
  if (undone == mMerge.undone) return;
  mMerge.undone = undone;
  const std::int32_t start = undone ? mMerge.draggedStart : mMerge.mergerStart;
  for (const auto& entry : mEngine.GetSlices().slices) {
    if (entry.value.start != start) continue;
    if (undone) return SetFocus(*entry.value.group);
    return FocusMerger(*entry.value.group);
  }
}

void SliceDisplay::PlaySlice(Sampler::Group& group) { mEngine.PlayGroup(group, 1.0f); }

void SliceDisplay::ReleaseSlice(Sampler::Group& group) { mEngine.ReleaseGroup(group); }

// Brings every layer in line with the engine and the selection in one pass. The overlays are
// emptied and filled again, not patched, so a slice that has gone leaves nothing behind. The
// presentation flags are applied last, once the layers hold their new contents.
void SliceDisplay::OnUpdate() {
  mSelected->Clear();
  for (const Vantor::Reference<Vantor::Object>& object : mSelection->GetSelection()) {
    // The selection holds plain objects, so the type is checked before the cast. Groups pending
    // deletion can still be in it and are left out of the fill.
    if (!object->IsA<Sampler::Group>()) continue;
    const Sampler::Group& group = static_cast<const Sampler::Group&>(*object);
    if (!group.IsPendingDeletion()) mSelected->Select(group);
  }
  const Sampler::SampleRef::Range trim = mEngine.GetSampleRef().GetTrim();
  mMarkers->Update();
  ShowRange(*mTrimMarkers, false, trim.Get<0>(), trim.Get<1>());
  ShowFocus();
  RebuildDimAndCursor();
  ApplyPresentation();
}

void SliceDisplay::ShowFocus() {
  const Sampler::Group* focus = FocusOf(*mSelection);
  const Engine::Slice* slice = focus ? GetSlice(mEngine.GetSlices(), *focus) : nullptr;
  const std::uint32_t loop = slice ? slice->loopFlags : 0;
  // Both bits are needed: the unlinked bit counts for nothing while the loop is off. Loop on alone
  // gives the state "Looped", both bits give separate loop markers, and anything else gives
  // neither. Without a slice, loop is 0, so unlinked also guarantees that slice is not null below.
  // The slice range is then left at its last value.
  const bool unlinked = (loop & (kLoopOn | kLoopUnlinked)) == (kLoopOn | kLoopUnlinked);
  if (slice) ShowRange(*mRangeMarkers, false, slice->start, slice->length);
  if (unlinked) ShowRange(*mRangeMarkers, true, slice->loopStart, slice->loopLength);
  ShowLoop(*mRangeMarkers, unlinked);
  // The style fills the whole slice range while it loops as a whole.
  ShowState(*mRangeMarkers, kLooped, (loop & kLoopOn) != 0 && !unlinked);
}

// Refills the dim overlay and the cursor map from the engine's slices. OnClock looks its ranges up
// in this map, so it needs a new pass whenever slices change.
void SliceDisplay::RebuildDimAndCursor() {
  mDim->Clear();
  mCursorMap.Clear();
  for (const auto& entry : mEngine.GetSlices().slices) {
    const Engine::Slice& slice = entry.value;
    const Sampler::Group& group = *slice.group;
    if ((slice.flags & Engine::Slice::kEnabled) == 0) mDim->Select(group);
    const float start = static_cast<float>(slice.start);
    const float length = static_cast<float>(slice.length);
    const bool reverse = group.GetMainPage()[1].GetBits() != 0;
    // A rendered tail plays from the slice start on, whatever the
    // position inside the rendering says.
    if ((slice.flags & Engine::Slice::kTail) != 0 && !reverse)
      mCursorMap.Insert(&group, CursorRange{start, 0.0f, length});
    else
      mCursorMap.Insert(&group, CursorRange{0.0f, start, length});
  }
}

void SliceDisplay::ApplyPresentation() {
  // mAppliedFlags starts at 0xFF, which no combination of the two flags equals, so the first pass
  // gets through and brings the layers in.
  if (mFlags == mAppliedFlags) return;
  mAppliedFlags = mFlags;
  // The dim overlay is not in this list, so disabled slices stay dimmed while the trim is edited.
  GLX::Object* const layers[] = {mSelected.Get(), mHover.Get(), mRangeMarkers.Get(), mMarkers.Get()};
  if (mFlags != 0) {
    for (GLX::Object* layer : layers) GLX::Exit(*layer, false);
    ShowState(*mTrimMarkers, kActive, true);
    return;
  }
  for (GLX::Object* layer : layers) GLX::Enter(*layer, kEnterMode);
  ShowState(*mTrimMarkers, kActive, false);
}

void SliceDisplay::OnClock(float) {
  // Here, not in the update pass, so that the page updates for the new focus too.
  RefocusMerged();
  float cursor = kNoCursor;
  if (const Sampler::VoiceManager::VoiceRef* voice = NewestVoice(mEngine.GetVoiceManager())) {
    const Sampler::VoiceBlock& block = voice->GetBlock();
    const Sampler::Group* group = block.group;
    // A voice whose group has no entry in the map leaves the cursor at kNoCursor, the same as no
    // voice at all.
    if (const CursorRange* range = mCursorMap.SearchValue(group, static_cast<const CursorRange*>(nullptr))) {
      const double position = static_cast<const Sampler::VoiceBlockImpl&>(block).position[voice->lane];
      const float p = static_cast<float>(position) * mCursorScale;
      // The clamp keeps the cursor inside its slice: with start 1000 and length 500, a position of
      // 1600 shows at 1500 and one of 900 at 1000.
      cursor = range->offset + range->start + std::clamp(p - range->start, 0.0f, range->length);
    }
  }
  mRangeMarkers->SetPosition(cursor);
}

void SliceDisplay::Private::Callback(GLX::Object& display, Key32 key, std::uint64_t value) {
  Selection& hover = static_cast<SliceDisplay&>(display).GetHoverOverlay();
  // Only kHoverGroup carries a pointer in value. With any other key value is not read, and the
  // overlay is emptied.
  const auto* group = key == kHoverGroup ? reinterpret_cast<const Sampler::Group*>(static_cast<std::uintptr_t>(value))
                                         : nullptr;
  // Each move over the same slice tells it again: the highlight changes only on another.
  if (group ? hover.HoldsOnly(*group) : hover.GetCount() == 0) return;
  hover.Clear();
  if (group) hover.Select(*group);
}

}  // namespace Kerf
