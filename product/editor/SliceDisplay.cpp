#include "product/editor/SliceDisplay.h"

#include "product/editor/Styles.h"

namespace Kerf {

namespace GLX = Vantor::GLX;

SliceDisplay::SliceDisplay(Sampler::Selection& selection) : mSelection(selection) {
  SetStyle(styles->Get(StyleID::kSliceDisplay));
  mSampleDisplay.SetStyle(styles->Get(StyleID::kSliceDisplaySampleDisplay));
  mSampleDisplay.SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
  mSampleDisplay.SetParent(*this);
}

SliceDisplay::~SliceDisplay() { mSampleDisplay.Detach(); }

void SliceDisplay::EnableTrim(bool on) noexcept { SetFlag(kTrimMode, on); }

void SliceDisplay::HoverTrim(bool on) noexcept { SetFlag(kTrimHover, on); }

void SliceDisplay::SetFlag(std::uint8_t flag, bool on) noexcept {
  const std::uint8_t flags = on ? (mFlags | flag) : (mFlags & ~flag);
  if (flags == mFlags) return;
  mFlags = flags;
  // The page's range row follows the trim while either flag is set.
  GetParent().Update();
}

}  // namespace Kerf
