#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/Renderer.h"
#include "framework/gui/tree/Window.h"

// Drawing a node, and the damage its changes leave in its window: where a
// node's branch drew in the last frame is what its change spoils on screen.
//
//   case                                     drawn area kept   off-window flag  damage
//   ---------------------------------------  ----------------  ---------------  -----------------------------
//   in a frame, on the window's canvas       what the branch   cleared          measured: the new area
//                                            drew (both
//                                            places when twice)
//   in a frame, on another canvas (a cache)  unchanged         set unless also  measured: none of its own
//                                                              drawn on window
//   outside a frame                          unchanged         unchanged        none
//   in a frame, on the window's canvas,      unchanged; the    unchanged        none (not drawn)
//   the branch unchanged and drawn outside   parent's holds it
//   the pass, no moved node round it
//
// A change of a node drawn off the window spoils the picture of the nearest
// ancestor drawn on it, whose bitmap shows the node.

namespace Vantor::GLX::Core {

void Object::Draw(Matrix& matrix) {
  Damage& damage = mWindow->GetDamage();
  System::Area* const drawn = damage.GetDrawn();
  if (!drawn || matrix.canvas.Get() != &mWindow->GetCanvas()) return DrawElsewhere(matrix, damage.GetFrame());
  const bool moving = (mDisplay & kDisplayMeasure) != 0;
  if (!moving && (mDisplay & kDisplayChanged) == 0 && damage.Misses(mDrawn)) {
    // The branch would draw nothing inside the pass; it still shows where it drew.
    drawn->Add(mDrawn);
    return;
  }
  const System::Area outer = *drawn;
  *drawn = {};
  if (moving) damage.EnterMoving();
  try {
    mRenderer->OnDraw(matrix, *this, (mDisplay & kDisplayChanged) != 0);
  } catch (...) {
    if (moving) damage.LeaveMoving();
    drawn->Add(outer);
    throw;
  }
  if (moving) damage.LeaveMoving();
  ClearChanged();
  if (mDrawnFrame == damage.GetFrame()) {
    mDrawn.Add(*drawn);
  } else {
    mDrawn = *drawn;
    mDrawnFrame = damage.GetFrame();
  }
  mDisplay &= static_cast<unsigned char>(~kDisplayOffWindow);
  if (mDisplay & kDisplayMeasure) damage.AddNew(mDrawn);
  mDisplay &= static_cast<unsigned char>(~kDisplayMeasure);
  drawn->Add(outer);
}

void Object::DrawElsewhere(Matrix& matrix, unsigned int frame) {
  mRenderer->OnDraw(matrix, *this, (mDisplay & kDisplayChanged) != 0);
  ClearChanged();
  if (!mWindow->GetDamage().GetDrawn()) return;
  // The ancestor that shows this node's bitmap was asked for its new area when the node changed.
  mDisplay &= static_cast<unsigned char>(~kDisplayMeasure);
  if (mDrawnFrame != frame) mDisplay |= kDisplayOffWindow;
}

void Object::Internal::Damage(Object& node) noexcept {
  Object* shown = &node;
  while ((shown->mDisplay & kDisplayOffWindow) && !IsNull(*shown->mParent)) shown = shown->mParent;
  // Set also outside a window: a node is marked before its first attach, and its first frame must measure it.
  shown->mDisplay |= kDisplayMeasure;
  if (IsReal(*node.mWindow)) node.mWindow->GetDamage().Add(shown->mDrawn);
}

}  // namespace Vantor::GLX::Core
