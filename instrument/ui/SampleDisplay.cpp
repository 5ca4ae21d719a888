#include "instrument/ui/SampleDisplay.h"

#include "instrument/ui/HintFile.h"
#include "instrument/ui/ViewTexts.h"

namespace Plexa {

SampleDisplay::SampleDisplay() {
  // The zoom bar is the display's horizontal view bar.
  SetHint(GetBar(false), *HintFile::Retrieve(kPlexaHintsTxt), kZoombarHint);
}

}  // namespace Plexa
