#pragma once

#include "audio/dsp/Markers.h"
#include "audio/dsp/NameDisplay.h"
#include "audio/dsp/Sample.h"
#include "audio/sampler/Group.h"
#include "framework/core/History.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/Signal.h"
#include "framework/gui/library/Object.h"
#include "instrument/ui/SampleDisplay.h"
#include "instrument/ui/SamplerSelection.h"
#include "product/editor/Selection.h"
#include "product/editor/SliceMarkers.h"

#include <cstdint>

namespace Kerf {

class Engine;

/// The slice editor's waveform: the loop in a zoomable sample view with, on
/// its content, the fills of the selected, hovered and silent slices, the
/// focused slice's range and loop markers with the play cursor, and the
/// loop's trim markers. Marker drags become undoable engine edits, the
/// arrow keys walk the slices, a sample opened or dropped on the view
/// replaces the loop, and "Apply Trim" rebuilds the slices inside the kept
/// range. The display updates itself whenever the selection changes; the
/// page marks it too after engine changes and EnableTrim.
///
/// Two presentations: with the flags 0 the slice layers show; with trim
/// mode on or the pointer on the trim markers they fade out and the trim
/// markers carry the state "Active". Main thread only.
///
/// Layers of the sample view's content, bottom to top:
///
///   layer                 kind        style      holds
///   --------------------  ----------  ---------  -----------------------------
///   selected overlay      Selection   Selection  the selected slices
///   hover overlay         Selection   Highlight  the slice under the pointer
///   waveform rows         (the view's own)
///   dim overlay           Selection   Dim        disabled slices, silent tails
///   slice markers         SliceMarkers           slice lines, handles, gestures
///   slice-range markers   MarkersX    markers    focus range, loop, cursor
///   trim markers          MarkersX    Trim       the loop's trim
class SliceDisplay : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(SliceDisplay, Vantor::GLX::Object, "Kerf::SliceDisplay")
 public:
  class MarkersX;
  struct Private;
  struct Handlers;

  /// Why the trim range is the one being edited: trim mode, or the pointer
  /// resting on a trim marker.
  enum Flags : std::uint8_t { kTrimMode = 0x01, kTrimHover = 0x02 };
  /// What the cursor shows without a voice on a slice: far outside any view.
  static constexpr float kNoCursor = -10000.0f;
  /// Zooming to a range takes this long and leaves this many pixels around it.
  static constexpr float kZoomSeconds = 0.25f;
  static constexpr float kZoomMargin = 32.0f;

  /// The offset, start and length (frames) the cursor of a group's voice runs over.
  struct CursorRange {
    float offset = 0.0f;
    float start = 0.0f;
    float length = 0.0f;
  };
  using CursorMap = Vantor::Sequence<const Sampler::Group*, CursorRange>;

  explicit SliceDisplay(Sampler::Selection& selection);
  ~SliceDisplay() override;

  Engine& GetEngine() const noexcept { return mEngine; }
  Sampler::Selection& GetSelection() const noexcept { return *mSelection; }
  Plexa::SampleDisplay& GetSampleDisplay() noexcept { return mSampleDisplay; }
  Selection& GetSelectedOverlay() const noexcept { return *mSelected; }
  Selection& GetHoverOverlay() const noexcept { return *mHover; }
  Selection& GetDimOverlay() const noexcept { return *mDim; }
  SliceMarkers& GetMarkers() const noexcept { return *mMarkers; }
  MarkersX& GetRangeMarkers() const noexcept { return *mRangeMarkers; }
  MarkersX& GetTrimMarkers() const noexcept { return *mTrimMarkers; }
  const CursorMap& GetCursorMap() const noexcept { return mCursorMap; }

  /// Shows the whole sample; on a change the cursor follows the engine's
  /// resolution. False when the view already showed it.
  bool SetSample(DSP::Sample& sample);
  /// Frames of the sample per position unit of a voice.
  float GetCursorScale() const noexcept { return mCursorScale; }

  /// Trim mode: the trim range also moves as a whole.
  void EnableTrim(bool on) noexcept;
  /// The trim markers tell the display while the pointer rests on them.
  void HoverTrim(bool on) noexcept;
  std::uint8_t GetFlags() const noexcept { return mFlags; }
  /// The flags of the presentation shown; 255 before the first update.
  std::uint8_t GetAppliedFlags() const noexcept { return mAppliedFlags; }

  void SelectAll();
  /// Only the focused slice stays selected.
  void SelectNone();
  void ZoomOut();
  void ZoomTrim();
  void ZoomSlice(const Sampler::Group& group);
  /// Focuses group and, when the focus moved, scrolls it into view.
  void SetFocus(Sampler::Group& group);
  /// Call with the focused slice and its start at the press once a drag of
  /// it has filed its step. When the step removed the slice, its start
  /// dragged onto a neighbour's, the slice that took its range is focused,
  /// so the merge shows; each undo of that step, which brings back a slice
  /// at that start, focuses it again, and each redo the merged slice.
  void KeepFocusAfterDrag(Sampler::Group& dragged, std::int32_t start);
  void PlaySlice(Sampler::Group& group);
  void ReleaseSlice(Sampler::Group& group);

  /// The play cursor of the newest voice; allocates nothing.
  void OnClock(float seconds) override;
  void OnUpdate() override;
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;

 private:
  void SetFlag(std::uint8_t flag, bool on) noexcept;
  /// Fades the slice layers in (flags 0) or out, once per change of the flags.
  void ApplyPresentation();
  void ShowFocus();
  void RebuildDimAndCursor();
  /// Focuses the dragged slice once an undo of its merge has brought it
  /// back, and the slice that took its range once a redo merged them again.
  void RefocusMerged();
  /// Focuses the slice that took a merged slice's range, for the drum map
  /// too: its maps, rebuilt before the page updates, would otherwise fall
  /// from the removed slice to the first one, and the page's focus with it.
  void FocusMerger(Sampler::Group& merger);

  Engine& mEngine;
  Vantor::Reference<Sampler::Selection> mSelection;
  Vantor::SignalListener<Plexa::AbstractSelection::ChangeFlags> mSelectionListener;
  Plexa::SampleDisplay mSampleDisplay;
  Vantor::Reference<DSP::SampleDisplay::NameDisplay> mName;
  Vantor::Reference<Selection> mSelected;
  Vantor::Reference<Selection> mHover;
  Vantor::Reference<Selection> mDim;
  Vantor::Reference<SliceMarkers> mMarkers;
  Vantor::Reference<MarkersX> mRangeMarkers;
  Vantor::Reference<MarkersX> mTrimMarkers;
  std::uint8_t mFlags = 0;
  std::uint8_t mAppliedFlags = 0xFF;
  /// The type of the stored slice transaction, and the focus's start at its press.
  std::uint8_t mSliceDrag = 0;
  std::int32_t mDragStart = 0;
  float mCursorScale = 1.0f;
  CursorMap mCursorMap;
  /// The step of a drag that merged the focused slice into its neighbour,
  /// held so that no later step comes at its address (null: none), and the
  /// history position after it. Slices are found by their starts, the
  /// dragged one's and the one's that took its range, since an undo brings
  /// back a new slice, not the one removed. undone: the side shown last.
  struct Merge {
    Vantor::Reference<const Vantor::Data::History::Item, false> step;
    unsigned int position = 0;
    std::int32_t draggedStart = 0;
    std::int32_t mergerStart = 0;
    bool undone = false;
  };
  Merge mMerge;
};

/// A marker layer of the slice display: the sample view's markers with a
/// hit test that lets the slice markers' own zones and handles win.
class SliceDisplay::MarkersX final : public DSP::SampleDisplay::Markers {
  VANTOR_OBJECT_CLASS(MarkersX, DSP::SampleDisplay::Markers, "Kerf::SliceDisplay::MarkersX")
 public:
  /// What the slice markers' hit test found under the pointer.
  struct SliceHit {
    /// The top zone, where a drag shifts the slice.
    bool topZone = false;
    /// A slice start or end handle.
    bool handle = false;
    /// Left of the trim start or right of the trim end.
    bool outsideTrim = false;
  };
  /// The answer when the slice markers found hit; kReturnCount for the base test.
  static Vantor::GLX::Core::Return Answer(const SliceHit& hit, Vantor::GLX::Core::MouseOver reason,
                                          unsigned char buttons) noexcept;

  explicit MarkersX(DSP::SampleDisplay& display);

  Vantor::GLX::Core::Return OnMouseOver(Vantor::GLX::Core::MouseOver reason, unsigned char buttons) override;
};

/// The hover callback the slice markers are given, with their two keys.
struct SliceDisplay::Private {
  static constexpr Vantor::Key32 kHoverGroup = SliceMarkers::kHoverGroup;
  static constexpr Vantor::Key32 kHoverCleared = SliceMarkers::kHoverCleared;
  /// kHoverGroup with the group in value: the hover overlay holds only it;
  /// kHoverCleared: it holds nothing.
  static void Callback(Vantor::GLX::Object& display, Vantor::Key32 key, std::uint64_t value);
};

}  // namespace Kerf
