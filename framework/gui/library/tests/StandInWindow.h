#pragma once

#include "framework/core/AutoNull.h"
#include "framework/gui/tree/NullInstances.h"
#include "framework/gui/tree/Window.h"

namespace Vantor::GLX::Testing {

/// The null window's stand-in for test programs below the widgets, which
/// would register theirs: a program that includes this header has one.
class StandInWindow final : public Core::Window {
 public:
  StandInWindow() = default;
  void OnRefresh() override {}
  void OnClose() override {}
};

inline Vantor::Detail::AutoNullInPlace<kLibraryKey, StandInWindow, Core::Window> gStandInNullWindow(kNullRankWindow);

}  // namespace Vantor::GLX::Testing
