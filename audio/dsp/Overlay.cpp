/*
 * Keeps a shown flag and fades the opacity towards it. Hover or a hold starts the fade in, and the
 * clock, enabled only while shown, starts the fade out.
 */
#include "audio/dsp/Overlay.h"

#include "framework/gui/library/CStyle.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/StockAnimations.h"
#include "framework/gui/library/TransferFunctions.h"

namespace DSP::Detail {

using namespace Vantor::GLX;
using Vantor::Key32;

Overlay::Overlay() { SetOpacity(*this, Key32(), 0.0f, Vantor::GLX::Detail::CStyle::kRenderFalse); }

void Overlay::Show(bool show) {
  if (show != mShown) Change(show);
}

// Letting go only clears the flag; OnClock then decides when to hide.
void Overlay::Hold(bool held) {
  mHeld = held;
  if (held) Show(true);
}

void Overlay::OnClock(float) {
  if (!mShown || mHeld || Vantor::GLX::Detail::HasMouseOver(static_cast<const Object&>(GetParent()))) return;
  Change(false);
}

Core::Return Overlay::OnMouseOver(Core::MouseOver, unsigned char) {
  if (!mShown) Change(true);
  return Core::kReturnChildren;
}

void Overlay::Change(bool show) {
  mShown = show;
  const float from = GetOpacity(*this, Key32());
  const float to = show ? 1.0f : 0.0f;
  // Linear at a fixed speed, so a fade cut short takes back only what it gave.
  const float duration = (show ? 1.0f - from : from) / kFadeSpeed;
  // Reversed at opacity 0.5, the fade out lasts 0.5 / 2 = 0.25 seconds, against 0.5 for a full
  // one.
  Play(*this, Key32(), CreateFade(*this, Key32(), from, to, duration, kLinear));
  EnableOnClock(show);
}

}  // namespace DSP::Detail
