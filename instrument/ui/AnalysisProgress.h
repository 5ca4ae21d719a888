#pragma once

#include "audio/dsp/SampleDisplay.h"
#include "framework/core/Key.h"

namespace Plexa {

/// Shows a progress bar over display while the time-stretch analysis kept
/// under key in the display's sample runs, in the display style's
/// "Progress" child. Once the analysis is finished (a cancelled one too) or
/// complete it says "Analysis Complete" and leaves. No bar when there is no
/// analysis, when it is finished or complete or when one is shown
/// already. Main thread.
void ShowAnalysisProgressBar(DSP::SampleDisplay& display, Vantor::Key32 key);

}  // namespace Plexa
