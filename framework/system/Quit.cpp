/*
 * Forwards both calls through atomic pointers, each loaded once so that the null check and the
 * call use the same value.
 */
#include "framework/system/Quit.h"

namespace Vantor::System {

std::atomic<QuitFunction> gQuitFunction{nullptr};
std::atomic<QuitPendingFunction> gQuitPendingFunction{nullptr};

void Quit() noexcept {
  if (const QuitFunction quit = gQuitFunction.load()) quit();
}

bool IsQuitPending() noexcept {
  const QuitPendingFunction pending = gQuitPendingFunction.load(std::memory_order_relaxed);
  return pending && pending();
}

}  // namespace Vantor::System
