#pragma once

#include "audio/dsp/SampleDisplay.h"
#include "audio/timestretch/Analysis.h"

namespace Chrona {

/// Shows a bar over display while analysis works: floating in its middle,
/// styled by the display style's "Progress" child (none: the null style),
/// its value (a GLX::Value under the empty key of its bag) the analysis's
/// fraction, updated every frame. Once the analysis is finished, a cancelled
/// one too, the bar leaves with its exit animation and lets the analysis go.
/// Nothing for a finished analysis (the null one included) or when the
/// display shows a bar already. Main thread.
void ShowAnalysisProgressBar(DSP::SampleDisplay& display, const Analysis& analysis);

}  // namespace Chrona
