/*
 * Forwards to the toolkit's overlay calls, passing modal for both flags and setting the style on
 * every acquire, not just the first.
 */
#include "shell/ShellOverlay.h"

#include "framework/gui/library/Overlay.h"

namespace ORV {

using namespace Vantor;

GLX::Object& AquireOverlay(GLX::Object& object, bool modal, Key32 key, const GLX::Style& style) {
  GLX::Object& overlay = GLX::AquireOverlay(object, key, modal, modal);
  overlay.SetStyle(style);
  return overlay;
}

bool DiscardOverlay(GLX::Object& object, Key32 key) { return GLX::DiscardOverlay(object, key); }

}  // namespace ORV
