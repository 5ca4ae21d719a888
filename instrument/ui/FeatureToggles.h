#pragma once

#include "shell/GraphicsDialog.h"

namespace Plexa {

/// Adds to the View section of Setup's "User Interface" page a toggle for
/// each optional feature a user of this deliverable can use: "Player View"
/// everywhere, "Screen Capture" in the standalone application only. A
/// toggle shows whether its feature is on; a press switches it and rebuilds
/// the editors, whose headers hold the player button.
void AddFeatureToggles(ORV::GraphicsDialog& page);

}  // namespace Plexa
