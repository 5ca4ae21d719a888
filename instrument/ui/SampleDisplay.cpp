#include "instrument/ui/SampleDisplay.h"

#include "framework/gui/library/AbstractViewBar.h"
#include "framework/gui/widgets/ScrollBar.h"
#include "instrument/ui/Hint.h"
#include "instrument/ui/ViewTexts.h"

namespace Plexa {

namespace {

/// The stock zoom bar, with an update of its display to follow: the view
/// port makes its bars in the layout pass and names them there, so the hint
/// can only go on in the next update.
Vantor::Reference<Vantor::GLX::AbstractViewBar> CreateHintedZoomBar(Vantor::GLX::ViewPort& viewPort) {
  viewPort.Update();
  return Vantor::GLX::Detail::CreateZoomBar(viewPort);
}

}  // namespace

SampleDisplay::SampleDisplay() : mHints(HintFile::Retrieve(kPlexaHintsTxt)) {
  SetViewBarCtrs(&CreateHintedZoomBar, &Vantor::GLX::Detail::CreateZoomBar, false, false);
}

void SampleDisplay::OnUpdate() {
  DSP::SampleDisplay::OnUpdate();
  Vantor::GLX::AbstractViewBar& bar = GetBar(false);
  if (!IsNull(bar)) SetHint(bar, *mHints, kZoombarHint);
}

}  // namespace Plexa
