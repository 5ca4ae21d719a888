#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"
#include "instrument/ui/SampleDisplay.h"
#include "instrument/ui/SamplerSelection.h"

#include <cstdint>

namespace Kerf {

/// The slice editor's waveform: the framework's sample display of the
/// loop, over the page's slice selection. The page shows the sample in it,
/// sets the play cursor's scale and turns trim mode on and off; the flags
/// tell the page when the trim markers are being edited. Main thread only.
class SliceDisplay : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(SliceDisplay, Vantor::GLX::Object, "Kerf::SliceDisplay")
 public:
  /// Why the trim range is the one being edited: trim mode, or the pointer
  /// resting on a trim marker.
  enum Flags : std::uint8_t { kTrimMode = 0x01, kTrimHover = 0x02 };

  explicit SliceDisplay(Sampler::Selection& selection);
  ~SliceDisplay() override;

  Plexa::SampleDisplay& GetSampleDisplay() noexcept { return mSampleDisplay; }
  Sampler::Selection& GetSelection() const noexcept { return *mSelection; }

  /// Frames of the sample per position of the slices' play cursor.
  void SetCursorScale(float scale) noexcept { mCursorScale = scale; }
  float GetCursorScale() const noexcept { return mCursorScale; }

  void EnableTrim(bool on) noexcept;
  /// The trim markers tell the display while the pointer rests on them.
  void HoverTrim(bool on) noexcept;
  std::uint8_t GetFlags() const noexcept { return mFlags; }

 private:
  void SetFlag(std::uint8_t flag, bool on) noexcept;

  Vantor::Reference<Sampler::Selection> mSelection;
  Plexa::SampleDisplay mSampleDisplay;
  float mCursorScale = 1.0f;
  std::uint8_t mFlags = 0;
};

}  // namespace Kerf
