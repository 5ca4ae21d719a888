#pragma once

#include "framework/gui/tree/DamageList.h"
#include "framework/system/Area.h"
#include "framework/system/Geometry.h"

namespace Vantor::GLX::Core {

/// What a window's next frame must draw again, so that a canvas that keeps
/// its frame is drawn and presented only there. Each node keeps where its
/// branch drew in the last frame (Object::Draw); a change of the node adds
/// that area here at once (Add), while the screen still shows it, and asks
/// for the node's next area, which the frame adds as it draws the node
/// (AddNew). A frame first draws the old areas, then, when the nodes drew
/// outside them, the new ones, each box of them as one pass (SetPass).
///
/// The canvas's drawn area, which the renderer's graphics grow, is what the
/// nodes read during a frame (GetDrawn). Main thread.
class Damage {
 public:
  /// Adds an area of the picture shown that no longer holds what it should.
  void Add(const System::Area& area) noexcept {
    mPending.Add(area);
    mMeasuring = true;
  }
  /// Adds where a changed node draws in the frame running.
  void AddNew(const System::Area& area) noexcept { mNew.Add(area); }

  /// Starts a frame that measures with drawn (null: the canvas measures
  /// nothing): its number goes up, and the areas added so far are answered
  /// and leave, so that changes made while it draws wait for the next.
  DamageList Begin(System::Area* drawn) noexcept {
    ++mFrame;
    mDrawn = drawn;
    mNew = {};
    const DamageList taken = mPending;
    mPending = {};
    mMeasuring = false;
    return taken;
  }
  /// Whether a node changed since the last Begin, so that the next frame
  /// measures where it draws now, even when it drew nowhere before.
  bool IsMeasuring() const noexcept { return mMeasuring; }
  /// The new areas added since Begin or the last call.
  DamageList TakeNew() noexcept {
    const DamageList taken = mNew;
    mNew = {};
    return taken;
  }
  /// Ends the frame: nothing measures until the next Begin.
  void End() noexcept {
    mDrawn = nullptr;
    mPass = {};
  }

  /// The rectangle the pass running draws, in window units; a whole frame
  /// passes the whole window.
  void SetPass(const System::Rect<int>& pass) noexcept { mPass = pass; }
  /// Whether a node unchanged since it drew area may skip the pass running:
  /// the area misses the pass, and no node being drawn round it has moved or
  /// changed since it last drew (its children then stand elsewhere too).
  bool Misses(const System::Area& area) const noexcept {
    return mMoving == 0 && !area.IsEmpty() &&
           (area.right <= static_cast<float>(mPass.x) || area.left >= static_cast<float>(mPass.x + mPass.width) ||
            area.bottom <= static_cast<float>(mPass.y) || area.top >= static_cast<float>(mPass.y + mPass.height));
  }
  /// Drawing enters or leaves a node whose change is not drawn yet.
  void EnterMoving() noexcept { ++mMoving; }
  void LeaveMoving() noexcept { --mMoving; }

  /// The canvas's drawn area while a frame measures; null otherwise.
  System::Area* GetDrawn() const noexcept { return mDrawn; }
  /// The number of the frame running or last run; 0 before the first.
  unsigned int GetFrame() const noexcept { return mFrame; }

 private:
  DamageList mPending;
  DamageList mNew;
  System::Area* mDrawn = nullptr;
  unsigned int mFrame = 0;
  System::Rect<int> mPass;
  /// Nodes being drawn whose change no pass has drawn yet.
  unsigned int mMoving = 0;
  bool mMeasuring = false;
};

}  // namespace Vantor::GLX::Core
