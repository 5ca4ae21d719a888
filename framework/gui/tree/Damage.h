#pragma once

#include "framework/system/Area.h"

namespace Vantor::GLX::Core {

/// What a window's next frame must draw again, so that a canvas that keeps
/// its frame is drawn and presented only there. Each node keeps where its
/// branch drew in the last frame (Object::Draw); a change of the node adds
/// that area here at once (Add), while the screen still shows it, and asks
/// for the node's next area, which the frame adds as it draws the node
/// (AddNew). A frame first draws the old areas, then, when the nodes drew
/// outside them, the new ones.
///
/// The canvas's drawn area, which the renderer's graphics grow, is what the
/// nodes read during a frame (GetDrawn). Main thread.
class Damage {
 public:
  /// Adds an area of the picture shown that no longer holds what it should.
  void Add(const System::Area& area) noexcept { mPending.Add(area); }
  /// Adds where a changed node draws in the frame running.
  void AddNew(const System::Area& area) noexcept { mNew.Add(area); }

  /// Starts a frame that measures with drawn (null: the canvas measures
  /// nothing): its number goes up, and the areas added so far are answered
  /// and leave, so that changes made while it draws wait for the next.
  System::Area Begin(System::Area* drawn) noexcept {
    ++mFrame;
    mDrawn = drawn;
    mNew = {};
    const System::Area taken = mPending;
    mPending = {};
    return taken;
  }
  /// The new areas added since Begin or the last call.
  System::Area TakeNew() noexcept {
    const System::Area taken = mNew;
    mNew = {};
    return taken;
  }
  /// Ends the frame: nothing measures until the next Begin.
  void End() noexcept { mDrawn = nullptr; }

  /// The canvas's drawn area while a frame measures; null otherwise.
  System::Area* GetDrawn() const noexcept { return mDrawn; }
  /// The number of the frame running or last run; 0 before the first.
  unsigned int GetFrame() const noexcept { return mFrame; }

 private:
  System::Area mPending;
  System::Area mNew;
  System::Area* mDrawn = nullptr;
  unsigned int mFrame = 0;
};

}  // namespace Vantor::GLX::Core
