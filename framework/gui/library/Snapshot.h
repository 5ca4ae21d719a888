#pragma once

#include "framework/gui/library/Object.h"

namespace Vantor::GLX::Detail {

/// A frozen picture of source: source is brought up to date and drawn once
/// into an offscreen bitmap, at the pixel density of the canvas current at
/// the time (else the highest of the screens), over the first background
/// colour found from source up to its window; the snapshot then shows that
/// picture as one textured graphic, however large the subtree was. It never
/// updates by itself. Where the renderer cannot draw into bitmaps the
/// snapshot keeps source's size and draws nothing. A source measured larger
/// than its rectangle is captured at, and enlarged to, the measured size.
/// The previous canvas is made current again. Main thread only.
Object& CreateSnapshot(Object& source, bool mipmap);
/// An empty snapshot: its bitmap made, nothing captured.
Object& CreateSnapshot(bool mipmap);

}  // namespace Vantor::GLX::Detail
