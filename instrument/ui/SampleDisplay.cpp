/*
 * Hints the zoom bar one clock call after it is made. The factory builds the stock bar, remembers
 * it weakly and turns the clock on; OnClock then sets the hint, forgets the bar and turns the
 * clock off until the factory runs again.
 */
#include "instrument/ui/SampleDisplay.h"

#include "framework/gui/widgets/ScrollBar.h"
#include "instrument/ui/Hint.h"
#include "instrument/ui/ViewTexts.h"

namespace Plexa {

SampleDisplay::SampleDisplay() : mHints(HintFile::Retrieve(kPlexaHintsTxt)) {
  SetViewBarCtrs(&SampleDisplay::CreateZoomBar, &Vantor::GLX::Detail::CreateZoomBar, false, false);
}

Vantor::Reference<Vantor::GLX::AbstractViewBar> SampleDisplay::CreateZoomBar(Vantor::GLX::ViewPort& viewPort) {
  Vantor::Reference<Vantor::GLX::AbstractViewBar> bar = Vantor::GLX::Detail::CreateZoomBar(viewPort);
  // Only this display installs the factory.
  auto& display = static_cast<SampleDisplay&>(viewPort);
  display.mUnhinted = Vantor::Detail::WeakReference<Vantor::GLX::Core::Object>(*bar);
  display.EnableOnClock(true);
  return bar;
}

void SampleDisplay::OnClock(float seconds) {
  DSP::SampleDisplay::OnClock(seconds);
  Vantor::GLX::Core::Object& bar = *mUnhinted;
  // A bar that has gone leaves the null instance here, which the type test keeps from being
  // hinted.
  if (bar.IsA<Vantor::GLX::AbstractViewBar>()) SetHint(static_cast<Vantor::GLX::Object&>(bar), *mHints, kZoombarHint);
  mUnhinted = Vantor::Detail::WeakReference<Vantor::GLX::Core::Object>();
  EnableOnClock(false);
}

}  // namespace Plexa
