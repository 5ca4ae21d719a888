#pragma once

#include "framework/core/Function.h"
#include "framework/core/Key.h"
#include "framework/gui/library/Animation.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/TransferFunctions.h"

// The ready-made scenes. Each maker returns a new animation that nothing
// holds yet: the first reference taken (a group, the keyed Play, the caller)
// owns it. Scenes hold their object weakly; once it died they write nothing.
// Opacity, magnification and size act on the object's style modifier under
// a key, with the rules of SetOpacity, SetMagnification and SetBounds;
// positions act on the object and are rounded to whole pixels, halves to
// even. Durations and periods are in seconds. Main thread only.

namespace Vantor::GLX {

/// Does nothing for duration: a pause in a play list.
Animation& CreateWait(float duration);
/// Calls function with 0 at the start, with transfer(position) every tick
/// and with 1 when skipped.
Animation& CreateCallback(float duration, FnOfType<void(float)> function, TransferFn transfer);
/// Calls function once at the start, also with animations off, and ends.
Animation& CreateCallback(FnOfType<void()> function);
/// Fades the opacity of the modifier under key from from to to.
Animation& CreateFade(Object& object, Key32 key, float from, float to, float duration, TransferFn transfer);
/// Fades the modifier's opacity from b to a and back, each way over half
/// the period, until the scene is dropped.
Animation& CreateFlash(Object& object, Key32 key, float a, float b, float period);
/// Sets the state at the start, then clears and sets it again every period
/// until the scene is dropped, which clears it at once.
Animation& CreateFlash(Object& object, Key32 state, float period);
/// Moves the object from where it is now to target, then hands it back to
/// its layout.
Animation& CreateMove(Object& object, float duration, const Point& target, TransferFn transfer);
/// Lifts the object out of its layout slot into a placeholder and moves it
/// from from to to inside the slot; the slot is given back when the move
/// ends at the origin or the scene goes.
Animation& CreateMove(Object& object, float duration, const Point& from, const Point& to, TransferFn transfer);
/// Animates the magnification of the modifier under key.
Animation& CreateZoom(Object& object, Key32 key, float from, float to, float duration, TransferFn transfer);

/// The exponential approaches, on the modifier's magnification and on the
/// size along the parent's flow axis: fast at first, 0.3 % of the distance
/// left after duration.
Animation& CreateZoom(Object& object, Key32 key, float from, float to, float duration);
Animation& CreateResize(Object& object, Key32 key, float from, float to, float duration);

namespace Detail {

using TransitionMaker = Animation& (*)(Object& object, Key32 key, float start, float target, float duration);
/// The makers of the exponential approaches, resize then zoom: the style
/// renderers install theirs; until then each makes a wait of the duration.
extern TransitionMaker st_transitionmakers[2];

}  // namespace Detail

}  // namespace Vantor::GLX
