/*
 * Runs several scenes side by side by passing reset, clock and skip on to each of them.
 */
#include "framework/gui/library/Multi.h"

namespace Vantor::GLX {

void Multi::OnBegin() {
  for (const Reference<Animation>& scene : mScenes) scene->Reset();
}

bool Multi::OnClock(float seconds) {
  bool running = false;
  // Process stands left of ||, so a running scene never keeps later ones from being clocked.
  for (const Reference<Animation>& scene : mScenes) running = scene->Process(seconds) || running;
  return running;
}

void Multi::OnSkip() {
  for (const Reference<Animation>& scene : mScenes) scene->Process(1.0f);
}

}  // namespace Vantor::GLX
