#pragma once

#include "framework/core/Function.h"

namespace Vantor::GLX {

/// Rebuilds the process's editors with every one closed: on the next tick of
/// the main timer the editor of each instance of the instance list is
/// closed, oldest instance first, then function runs (an empty one does
/// nothing), then the editors open again in the same order. Closing the last
/// editor ends the GUI library, so the editors come back on a library built
/// anew from the settings function changed (a graphics configuration, the
/// IDE's state). Each call restarts once. Main thread only.
void Restart(FnOfType<void()> function);

}  // namespace Vantor::GLX
