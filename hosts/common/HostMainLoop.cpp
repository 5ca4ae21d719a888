#include "hosts/common/HostMainLoop.h"

#include "framework/core/Constants.h"
#include "framework/system/Library.h"

#include <atomic>

namespace Vantor::System::Common {

namespace {

/// The thread that idles the editors; null while the loader's thread drives.
std::atomic<ThreadID> gDriver{nullptr};
std::atomic<unsigned int> gShownEditors{0};

}  // namespace

std::recursive_mutex& HostMainLoop::GetMutex() noexcept {
  static std::recursive_mutex mutex;
  return mutex;
}

void HostMainLoop::Poll() {
  const Hold hold;
  gDriver = GetThreadID();
  PollMainLoop();
}

void HostMainLoop::Tick() {
  const Hold hold;
  if (IsDriving()) TickMainTimer();
}

void HostMainLoop::OnEditorShown() noexcept {
  ++gShownEditors;
  // The editor's window and its drawing context are made on this thread.
  gDriver = GetThreadID();
}

void HostMainLoop::OnEditorHidden() noexcept {
  if (--gShownEditors == 0) gDriver = nullptr;
}

bool HostMainLoop::IsDriving() noexcept {
  const ThreadID driver = gDriver;
  return driver ? driver == GetThreadID() : IsMainThread();
}

}  // namespace Vantor::System::Common
