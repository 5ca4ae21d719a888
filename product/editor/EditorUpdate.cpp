// OnUpdate: every control shown from the slice engine.

#include "audio/dsp/Sample.h"
#include "audio/sampler/Group.h"
#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "instrument/engine/Tempo.h"
#include "instrument/ui/Hint.h"
#include "instrument/ui/NoteNames.h"
#include "instrument/ui/ViewTexts.h"
#include "product/editor/EditorPrivate.h"
#include "product/editor/EditorTexts.h"
#include "product/editor/ExportButton.h"
#include "product/engine/Engine.h"

#include <algorithm>
#include <iterator>

namespace Kerf::Editor {

namespace GLX = Vantor::GLX;
using Vantor::Key32;
using Slice = Engine::Slice;

namespace {

constexpr Key32 kPause{"Pause"};
constexpr Key32 kTailHint{"Tail"};
constexpr Key32 kReleaseHint{"LoopRelease"};
constexpr Key32 kTailLengthHint{"TailLength"};
constexpr Key32 kFadeOutHint{"FadeOut"};
constexpr Vantor::WStringView kLearning{L"[LEARN]", 7};

/// Mode byte bits.
constexpr std::uint8_t kPlayMode = 0x01;
// Tested apart from the play mode bit. A mode byte of 0x01 selects mPlay without its pause state,
// 0x03 adds that state, and 0x00 selects mMidi instead.
constexpr std::uint8_t kPlaying = 0x02;

/// The loop word's bits.
constexpr std::uint32_t kLoopOn = 1u << Engine::kLoopEnabled;
constexpr std::uint32_t kLoopFlip = 1u << Engine::kLoopPingPong;
// ShowRange shows this bit inverted: the release button is selected while the bit is clear.
constexpr std::uint32_t kLoopStopsAtRelease = 1u << Engine::kLoopRelease;
// Set, the loop has a range of its own in loopStart and loopLength; clear, it is shown with the
// slice's start and length.
constexpr std::uint32_t kLoopUnlinked = 1u << Engine::kLoopUnlinked;

/// What a page without a focused slice shows: nothing set.
const Slice kNoSlice{};

GLX::Orientation constexpr kNear = GLX::kOrientationNear;
GLX::Orientation constexpr kFit = GLX::kOrientationFit;

/// Index into a text table, the last entry for anything beyond it.
template <std::size_t N>
Vantor::WStringView Entry(const Vantor::WStringView (&table)[N], unsigned int index) {
  // The clamp keeps an unexpected engine index inside the table: 12 into the nine choke group
  // texts reads entry 8, "8".
  return table[std::min<std::size_t>(index, N - 1)];
}

void SetText(GLX::Object& object, Vantor::WStringView text) { GLX::SetText(object, Vantor::WString(text), Key32()); }

/// Detaches every child of slot but option (null: every child).
void KeepOnly(GLX::Object& slot, const GLX::Object* option) {
  // The next sibling is read before the detach, because a detached child can no longer lead to the
  // rest of the list.
  for (GLX::Core::Object* child = slot.GetFirst(); child;) {
    GLX::Core::Object* next = child->GetNext();
    if (child != option) child->Detach();
    child = next;
  }
}

/// A range field: value, enabled or not, never taking the mouse.
void ShowField(Editor::PropertyRow& row, float value, bool enabled) {
  row.value.SetValue(value);
  row.value.Enable(enabled);
  row.value.EnableMouse(false, false);
}

}  // namespace

Sampler::Group* Editor::Private::FocusOf(const Sampler::Selection& selection) {
  // The selection's focus can be null or an object of another kind. Both give null, and the type
  // check is what makes the cast valid.
  Vantor::Object* focus = selection.GetFocus();
  return focus && focus->IsA<Sampler::Group>() ? static_cast<Sampler::Group*>(focus) : nullptr;
}

Sampler::Group* Editor::Private::FirstSlice(const Engine& engine) {
  return engine.GetComponent().GetGroups().GetFirstGroup();
}

Vantor::Array<Vantor::Reference<Sampler::Group>> Editor::Private::SelectedGroups(const Sampler::Selection& selection) {
  Vantor::Array<Vantor::Reference<Sampler::Group>> groups;
  // Objects of other kinds are skipped, so the result can be shorter than the selection, and it is
  // empty when no group is selected.
  for (const Vantor::Reference<Vantor::Object>& selected : selection.GetSelection())
    if (selected->IsA<Sampler::Group>())
      groups.Append(Vantor::Reference<Sampler::Group>(static_cast<Sampler::Group&>(*selected)));
  return groups;
}

void Editor::OnUpdate() {
  Plexa::Editor::OnUpdate();
  Private::ShowSample(*this);
  Sampler::Group* focus = Private::FocusOf(*mSelection);
  // A focus the engine has no slice for ends up with kNoSlice, just like no focus at all, so the
  // steps below take a slice without testing for null.
  const Slice* found = focus ? GetSlice(mEngine.GetSlices(), *focus) : nullptr;
  const Slice& slice = found ? *found : kNoSlice;
  if (focus) mDrumMap->SetFocus(Key32(focus->GetIndex()));
  // Has to come before playMode is worked out below, since this step is what refreshes mMode from
  // the engine.
  Private::ShowMode(*this);
  // Trimming follows the stored target, not the effective one that the display's flags can force
  // further down.
  mSliceDisplay.EnableTrim(mState.target == PageState::kTrim);
  mSliceDisplay.Update();
  const unsigned int slices = mEngine.GetSlices().slices.GetSize();
  // Compares counts only. With 8 slices and 8 objects selected the button is lit; with a single
  // slice it stays unlit even when that slice is selected.
  GLX::Select(mAll, mSelection->GetSize() == slices && slices > 1);
  const bool playMode = (mMode & kPlayMode) != 0;
  GLX::Select(mTrack, mState.track);
  Private::Appear(mTrack, !playMode);
  // Play mode hides the track button and stops the clock but leaves mState.track alone, so
  // tracking resumes when play mode ends.
  EnableOnClock(mState.track && !playMode);

  // Flags on the slice display force the trim target for this update only. mState.target is not
  // written, so the page returns to it once the flags are zero.
  const Target target = mSliceDisplay.GetFlags() != 0 ? PageState::kTrim : static_cast<Target>(mState.target);
  for (GLX::Button* button : mTargetButtons) GLX::Select(*button, button == mTargetButtons[target]);
  // The rows change with the target only: emptied and filled at every update, they drew at every one.
  if (target != mShownTarget) {
    // ShowTarget adds to this row but never empties it. Without the clear, the tail time of the
    // marker target would stay beside the flip button of the loop target.
    mTailRow.Clear();
    Private::ShowTarget(*this, target);
    mShownTarget = target;
  }
  // Runs at every update, unlike ShowTarget, because the values can change while the target stays
  // the same.
  Private::ShowRange(*this, target, slice);

  // The flag decides only whether the button is active; the text shows the group number either
  // way, with 0 reading "OFF".
  mChoke.Activate((slice.flags & Slice::kChokeGroup) != 0);
  SetText(mChoke, Entry(kChokeGroups, slice.chokeGroup));
  Private::Appear(mChoke, mEngine.PolyEnabled() && !playMode);
  Private::ShowTempo(*this);
  Private::ShowSlicing(*this);
  Private::ShowRootKey(*this, slice);
  SetText(mOutput, focus ? Sampler::GetOutputLabel(focus->GetOutput()) : Vantor::WStringView());
}

void Editor::Private::ShowSample(Editor& page) {
  const Sampler::Zone& zone = page.mEngine.GetSampleRef();
  DSP::Sample& sample = zone.GetSample();
  // When SetSample returns false, both defaults stay as they are and nothing is recomputed.
  if (!page.mSliceDisplay.SetSample(sample)) return;
  const double beats = GetNumBeats(zone);
  page.mBeats.value.SetDefault(static_cast<float>(beats));
  // Uses the beat count just set as the other field's default, so the two defaults describe the
  // same trim length.
  page.mBpm.value.SetDefault(
      static_cast<float>(Plexa::Engine::BeatsToBpm(sample.GetRate(), zone.GetTrim().Get<1>(), beats)));
}

void Editor::Private::ShowMode(Editor& page) {
  page.mMode = page.mEngine.GetMode();
  if (page.mMode & kPlaying)
    page.mPlay.SetState(kPause, 0);
  else
    page.mPlay.ClearState(kPause);
  GLX::Select(page.mPlay, (page.mMode & kPlayMode) != 0);
  GLX::Select(page.mMidi, (page.mMode & kPlayMode) == 0);
  GLX::Select(page.mPoly, page.mEngine.PolyEnabled());
}

void Editor::Private::ShowTarget(Editor& page, Target target) {
  const Plexa::HintFile& hints = *page.mHints;
  switch (target) {
    case PageState::kTrim:
      // Trim needs only the start and end fields. The tail row was already emptied by OnUpdate, so
      // just the range row's switches are removed here.
      for (GLX::Button* button : {&page.mLengthUnlink, &page.mLoopEnable, &page.mLoopUnlink}) button->Detach();
      return;
    case PageState::kMarker:
      page.mLoopEnable.Detach();
      page.mLoopUnlink.Detach();
      page.mLengthUnlink.SetParent(page.mRangeRow);
      // One button serves two targets: here it is the tail switch, under the loop target the
      // release switch. Hint and style must change together with the target.
      Plexa::SetHint(page.mTail, hints, kTailHint);
      page.mTail.SetStyle(styles->Get(StyleID::kPropertiesTail));
      // The loop target can leave this button disabled while its loop is off, so it is enabled
      // again here.
      GLX::Enable(page.mTail, true);
      Place(page.mTail, page.mTailRow, GLX::kPositioningInline, kNear, kFit);
      Place(page.mTailTime, page.mTailRow, GLX::kPositioningInline, kFit, kFit);
      return;
    default: {
      page.mLengthUnlink.Detach();
      page.mLoopEnable.SetParent(page.mRangeRow);
      // The enable switch leads the row.
      page.mLoopEnable.SendBottom();
      page.mLoopUnlink.SetParent(page.mRangeRow);
      // Whether the button takes input is not settled here: ShowRange enables it from the loop's
      // on bit at every update.
      Plexa::SetHint(page.mTail, hints, kReleaseHint);
      page.mTail.SetStyle(styles->Get(StyleID::kPropertiesRelease));
      Place(page.mTail, page.mTailRow, GLX::kPositioningInline, kNear, kFit);
      Place(page.mFlip, page.mTailRow, GLX::kPositioningFloat, GLX::kOrientationFar, GLX::kOrientationCenter);
      return;
    }
  }
}

void Editor::Private::ShowRange(Editor& page, Target target, const Slice& slice) {
  const Sampler::SampleRef::Range trim = page.mEngine.GetSampleRef().GetTrim();
  // The last sample inside the trim, and the upper limit of both fields: start 1000 and length 500
  // give 1499. The lower limit stays 0, not the trim's start.
  const float last = static_cast<float>(trim.Get<0>()) + static_cast<float>(trim.Get<1>()) - 1.0f;
  for (PropertyRow* row : {&page.mStart, &page.mEnd}) row->value.SetRange(0.0f, last, 0.0f);
  // The end field shows the last sample of the range, not the one after it: start 100 and length
  // 50 show 149. Active and enabled are separate because a linked loop is shown as active but
  // can't be edited.
  const auto show = [&page](std::int32_t start, std::int32_t length, bool active, bool enabled) {
    ShowField(page.mStart, static_cast<float>(start), enabled);
    ShowField(page.mEnd, static_cast<float>(start) + static_cast<float>(length) - 1.0f, enabled);
    page.mStart.Activate(active);
    page.mEnd.Activate(active);
  };
  if (target == PageState::kTrim) {
    show(trim.Get<0>(), trim.Get<1>(), true, true);
    return;
  }
  if (target == PageState::kMarker) {
    show(slice.start, slice.length, true, true);
    GLX::Select(page.mLengthUnlink, (slice.flags & Slice::kOwnLength) != 0);
    const bool tail = (slice.flags & Slice::kTail) != 0;
    GLX::Select(page.mTail, tail);
    // Value, id and hint all follow the same tail test, so the field can't show one setting while
    // its drags edit the other.
    page.mTailTime.value.SetValue(tail ? slice.tailTime : slice.fadeOut);
    // The field's id names the slice setting its drags edit.
    page.mTailTime.value.SetID(Key32(tail ? Engine::SliceTransaction::kTail : Engine::SliceTransaction::kFadeOut));
    Plexa::SetHint(page.mTailTime, *page.mHints, tail ? kTailLengthHint : kFadeOutHint);
    return;
  }
  const std::uint32_t loop = slice.loopFlags;
  const bool on = (loop & kLoopOn) != 0;
  // The unlink switch and the editing of the fields need the loop on as well as the bit.
  const bool unlinked = on && (loop & kLoopUnlinked) != 0;
  // Here the bit alone counts: a loop that is off but unlinked still shows its own range, inactive
  // and disabled. A linked loop that is on shows the slice's range, active but disabled.
  if (loop & kLoopUnlinked)
    show(slice.loopStart, slice.loopLength, on, unlinked);
  else
    show(slice.start, slice.length, on, unlinked);
  GLX::Select(page.mLoopEnable, on);
  GLX::Select(page.mLoopUnlink, unlinked);
  GLX::Select(page.mTail, (loop & kLoopStopsAtRelease) == 0);
  GLX::Select(page.mFlip, (loop & kLoopFlip) != 0);
  GLX::Enable(page.mTail, on);
  GLX::Enable(page.mFlip, on);
}

void Editor::Private::ShowTempo(Editor& page) {
  // The absence of a sample is told by address: the engine's sample is then the shared null
  // instance, not a null pointer.
  const bool sample = &page.mEngine.GetSample() != Vantor::Detail::NullInstance<DSP::Sample>::instance;
  page.mBpm.value.Enable(sample);
  page.mBeats.value.Enable(sample);
  page.mBpm.value.SetValue(static_cast<float>(page.mEngine.GetBPM()));
  page.mBeats.value.SetValue(static_cast<float>(page.mEngine.GetNumBeats()));
  page.mExport->Enable(sample);
}

void Editor::Private::ShowSlicing(Editor& page) {
  const Engine::SliceSettings settings = page.mEngine.GetSliceSettings();
  // A mode beyond the table reads as its last entry, "Manual".
  Vantor::WString mode(Entry(kSliceModes, settings.mode));
  mode.Append(Plexa::kEditedSuffix[settings.edited ? 1 : 0]);
  GLX::SetText(page.mSliceMode, std::move(mode), Key32());
  switch (settings.mode) {
    case Engine::kDetect:
      // Runs before Place so that the slot holds this mode's option alone. An option already in
      // the slot is spared the detach, so repeated updates in one mode leave it where it is.
      KeepOnly(page.mOptionSlot, &page.mSensitivityGroup);
      Place(page.mSensitivityGroup, page.mOptionSlot, GLX::kPositioningFloat, GLX::kOrientationCenter,
            GLX::kOrientationCenter);
      // A drag's value leads the engine's until its last search has landed.
      if (!page.mSensitivityDrag.IsActive()) page.mSensitivity.SetValue(settings.sensitivity);
      return;
    case Engine::kGrid:
    case Engine::kSplit:
      KeepOnly(page.mOptionSlot, &page.mSubPopup);
      // Grid and split share the popup and the index; only the table differs. Index 5 reads "1/8"
      // for a grid and "8" for a split, and indices 0 to 2 give a split an empty text.
      SetText(page.mSubPopup, Entry(settings.mode == Engine::kGrid ? kGridOptions : kSplitOptions, settings.grid));
      Place(page.mSubPopup, page.mOptionSlot, GLX::kPositioningInline, kNear, kFit);
      return;
    default:
      // The remaining modes have no option, so the slot is emptied.
      KeepOnly(page.mOptionSlot, nullptr);
      return;
  }
}

void Editor::Private::ShowRootKey(Editor& page, const Slice& slice) {
  // Starts as null, so a query that fills in nothing reads as no learn running.
  Vantor::Object* learning = nullptr;
  page.OnQueryObject(Vantor::Address::Of<Vantor::Object>(kLearnListener), learning);
  if (learning) {
    GLX::Select(page.mKey, true);
    SetText(page.mKey, kLearning);
  } else {
    // The note name is shown whether or not the key was set by the user; the flag only decides
    // whether the group and the button are selected.
    const bool keyed = (slice.flags & Slice::kUserKey) != 0;
    GLX::Select(page.mRootGroup, keyed);
    GLX::Select(page.mKey, keyed);
    GLX::SetText(page.mKey, Plexa::NoteNumberToText(static_cast<unsigned int>(slice.key)), Key32());
  }
  Place(page.mClear, page.mRootGroup, GLX::kPositioningInline, kNear, kFit);
}

}  // namespace Kerf::Editor
