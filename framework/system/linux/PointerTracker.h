#pragma once

#include "framework/system/Geometry.h"

namespace Vantor::System::Linux {

/// Makes pointer motion add up across the window's own pointer warps.
///
/// A client that holds the pointer in place (incremental mouse) warps it
/// back after every move and takes each reported position as the movement
/// since its warp. The server's motion events are absolute, and those made
/// before it carried out a warp still count from the old place, so taken as
/// they come they would count movement twice and report each warp as a
/// movement of its own. The tracker tells the two apart by the request serial
/// an event carries: events made before the warp's request add their own
/// step, the warp itself adds nothing, and later events count from the warp's
/// target.
///
/// All positions are in one coordinate space (the window's pixels).
class PointerTracker {
 public:
  /// At most this many warps wait for the server at a time; an older one
  /// counts as carried out.
  static constexpr unsigned int kMaxPendingWarps = 32;

  /// The pointer is at position and the client knows it; warps are forgotten.
  void Reset(const Point<int>& position) noexcept {
    mLast = mReported = position;
    mPendingCount = 0;
  }

  /// A warp to target went out as request serial; the client now takes the
  /// pointer to be at target.
  void OnWarp(unsigned long serial, const Point<int>& target) noexcept {
    if (mPendingCount == kMaxPendingWarps) Complete();
    mPending[(mPendingStart + mPendingCount++) % kMaxPendingWarps] = {serial, target};
    mReported = target;
  }

  /// A motion event made after request serial put the pointer at position.
  /// Sets position to where the client is to see the pointer; false when the
  /// pointer did not move for the client (the warp's own event).
  bool OnMotion(unsigned long serial, Point<int>& position) noexcept {
    // An event carries the serial of the last request the server handled,
    // which is the warp's own serial for the motion the warp made.
    while (mPendingCount && static_cast<long>(serial - mPending[mPendingStart].serial) >= 0) Complete();
    const Point<int> step{position.x - mLast.x, position.y - mLast.y};
    mLast = position;
    mReported = {mReported.x + step.x, mReported.y + step.y};
    position = mReported;
    return step.x || step.y;
  }

 private:
  struct Warp {
    unsigned long serial = 0;
    Point<int> target;
  };

  /// The oldest pending warp is carried out: later positions count from its target.
  void Complete() noexcept {
    mLast = mPending[mPendingStart].target;
    mPendingStart = (mPendingStart + 1) % kMaxPendingWarps;
    --mPendingCount;
  }

  Warp mPending[kMaxPendingWarps];
  unsigned int mPendingStart = 0;
  unsigned int mPendingCount = 0;
  Point<int> mLast;
  Point<int> mReported;
};

}  // namespace Vantor::System::Linux
