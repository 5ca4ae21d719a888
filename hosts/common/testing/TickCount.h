#pragma once

#include "framework/core/Reference.h"
#include "framework/system/Library.h"

namespace Vantor::Testing {

/// Counts the ticks of the main timer while it lives: the plug-in tests'
/// proof that a host call ran the main thread's work without an idle call.
/// Main thread.
class TickCount {
 public:
  TickCount() : mListener(System::CreateListener(System::kNotifyTick, this, &OnTick)) {}
  TickCount(const TickCount&) = delete;
  TickCount& operator=(const TickCount&) = delete;

  unsigned int Get() const noexcept { return mTicks; }

 private:
  static void OnTick(void* self) { ++static_cast<TickCount*>(self)->mTicks; }

  unsigned int mTicks = 0;
  Reference<Object> mListener;
};

}  // namespace Vantor::Testing
