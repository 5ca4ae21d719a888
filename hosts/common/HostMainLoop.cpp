/*
 * Runs loop rounds and timer ticks under one recursive lock, while a count of shown editors
 * decides when the driving thread is set or given up.
 */
#include "hosts/common/HostMainLoop.h"

#include "framework/core/Constants.h"
#include "framework/system/Library.h"

#include <atomic>

namespace Vantor::System::Common {

namespace {

std::atomic<unsigned int> gShownEditors{0};

}  // namespace

std::recursive_mutex& HostMainLoop::GetMutex() noexcept {
  static std::recursive_mutex mutex;
  return mutex;
}

void HostMainLoop::Poll() {
  const Hold hold;
  SetMainLoopThread(GetThreadID());
  PollMainLoop();
}

void HostMainLoop::Tick() {
  const Hold hold;
  if (IsDriving()) TickMainTimer();
}

void HostMainLoop::OnEditorShown() noexcept {
  ++gShownEditors;
  // The editor's window and its drawing context are made on this thread.
  SetMainLoopThread(GetThreadID());
}

void HostMainLoop::OnEditorHidden() noexcept {
  // With two editors shown, hiding one leaves the count at 1 and the thread unchanged; hiding the
  // second passes null.
  if (--gShownEditors == 0) SetMainLoopThread(nullptr);
}

bool HostMainLoop::IsDriving() noexcept { return IsMainThread(); }

}  // namespace Vantor::System::Common
