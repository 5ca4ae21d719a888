#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/WindowProcessor.h"
#include "framework/system/primitives/Clock.h"

// The frame, once per tick of the main timer:
//
//   step  what
//   1     elapsed = (now - last) * 0.001 as a float, at most 1/30 s (also
//         for NaN), times the animation speed; last = now
//   2     graphics access opens
//   3     the clock list's nodes get OnClock(elapsed), by position
//   4     the OnClock signal tells elapsed
//   5     the current window is remembered and held
//   6     every window, newest first, is current while its refresh body runs
//   7     the remembered window is current again
//   8     changed = the change counter moved since the last frame
//   9     the mouse update of (changed or the mouse moved, mouse mode)
//   10    the remembered window is let go, graphics access closes

namespace Vantor::GLX::Core {

float st_animation_speed = 1.0f;

float Desktop::GetFrameSeconds(double now, double last) noexcept {
  // The constant is the float 0.001, used in double precision.
  constexpr double kSecondsPerMillisecond = static_cast<double>(0.001f);
  const float seconds = static_cast<float>((now - last) * kSecondsPerMillisecond);
  return seconds <= kMaxFrameSeconds ? seconds : kMaxFrameSeconds;
}

void Desktop::ResetClock() noexcept { mLastFrameTime = System::GetHighResTime(); }

void Desktop::OnClock(void*) {
  Desktop& self = *desktop;
  const double now = System::GetHighResTime();
  const float elapsed = GetFrameSeconds(now, self.mLastFrameTime) * st_animation_speed;
  self.mLastFrameTime = now;
  Context scope;
  self.TickClockList(elapsed);
  self.mOnClock.Notify(elapsed);
  const Reference<Window> remembered(Window::st_current);
  RefreshWindows();
  Window::st_current = remembered.Get();
  const bool changed = self.TakeChange();
  Window::Processor& processor = Window::Processor::self;
  const unsigned int index = (changed || self.mMouseStateDirty ? 1u : 0u) | (processor.mouseMode & 3u) << 1;
  Window::Processor::kUpdateMouseFns[index](processor);
}

void Desktop::TickClockList(float seconds) {
  for (unsigned int index = 1; index <= mClockList.GetSize(); ++index) mClockList[index - 1].key->OnClock(seconds);
}

void Desktop::RefreshWindows() {
  // Each window is held while it refreshes and the next one is taken only
  // afterwards: a handler may close any window meanwhile. A window closed
  // during its own refresh goes when the refresh ends; one not yet reached
  // has left the list and is skipped.
  Window::WindowRef* item = st_windows.GetFirst();
  Reference<Window> window(item ? &item->GetWindow() : nullptr);
  while (item) {
    Window::st_current = window.Get();
    window->RefreshBody();
    item = window->mListItem.GetNext();
    // The next window is held before this one goes, which may take others along.
    window = item ? &item->GetWindow() : nullptr;
  }
}

bool Desktop::TakeChange() noexcept {
  const unsigned int count = GetChangeCount();
  if (count == mSeenChange) return false;
  mSeenChange = count;
  return true;
}

}  // namespace Vantor::GLX::Core
