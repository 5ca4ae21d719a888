#include "framework/system/Quit.h"

namespace Vantor::System {

std::atomic<QuitFunction> gQuitFunction{nullptr};

void Quit() noexcept {
  if (const QuitFunction quit = gQuitFunction.load()) quit();
}

}  // namespace Vantor::System
