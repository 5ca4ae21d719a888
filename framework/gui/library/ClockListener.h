#pragma once

#include "framework/core/Function.h"
#include "framework/core/Signal.h"
#include "framework/gui/tree/Desktop.h"

namespace Vantor::GLX::Detail {

/// A listener of the desktop's clock signal that can leave and join it again,
/// for the facilities that tick only part of the time. Made unjoined.
class ClockListener {
 public:
  explicit ClockListener(FnOfType<void(float)> callback) : mListener(mUnconnected, std::move(callback)) {
    mUnconnected.Remove(mListener);
  }
  ClockListener(const ClockListener&) = delete;
  ClockListener& operator=(const ClockListener&) = delete;

  /// Joins as the last listener; leaves first when joined.
  void Join() {
    Leave();
    Core::desktop->ConnectOnClock(mListener);
  }
  void Leave() noexcept {
    if (auto* list = mListener.GetList()) list->Remove(mListener);
  }
  bool IsJoined() const noexcept { return mListener.GetList() != nullptr; }

 private:
  /// Where the listener is made; it leaves it at once.
  Signal<float> mUnconnected;
  SignalListener<float> mListener;
};

}  // namespace Vantor::GLX::Detail
