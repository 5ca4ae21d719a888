#pragma once

#include "framework/core/Function.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Tuple.h"
#include "framework/core/WeakReference.h"

namespace Vantor::GLX {

namespace Core {
class Object;
}
class Animation;
class Msg;
class Object;

/// The holder of the highlight (the null object when none) and the key of the
/// next highlight animation.
using FocusHighlightTarget = Tuple<Vantor::Detail::WeakReference<Core::Object>, unsigned int>;
/// A highlight's target kept under kWantsFocus where it was enabled.
using FocusHighlightState = ObjectOf<FocusHighlightTarget>;
/// Makes the highlight animation of the object that got the focus.
using FocusHighlightFactory = FnOfType<Animation&(Object&)>;

/// Moves target to the first WantsFocus ancestor of the Focus message's
/// source, playing the nearest factory's animation on it when a key moved
/// the focus there; true when the message is taken (a holder was found).
/// Any other message is left alone.
bool TrackFocusHighlight(FocusHighlightTarget& target, Object& source, Msg& msg);

/// Marks the objects under object that take the keyboard focus from a key
/// (the Tab of a focus cycle): the first WantsFocus ancestor of the focused
/// object plays the animation of the nearest factory (its own, an
/// ancestor's, else the null object's), each under a key of its own. A focus
/// from the mouse changes the holder without playing.
void EnableFocusHighlight(Object& object);
/// Removes the highlight's delegate and state.
void DisableFocusHighlight(Object& object);
/// Stores factory on object, replacing its function when there is one.
void SetFocusHighlight(Object& object, const FocusHighlightFactory& factory);
/// Removes the factory stored on object.
void ClearFocusHighligt(Object& object);

}  // namespace Vantor::GLX
