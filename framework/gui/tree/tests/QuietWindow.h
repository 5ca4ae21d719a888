#pragma once

#include "framework/gui/tree/Window.h"
#include "framework/system/Window.h"

namespace Vantor::GLX::Testing {

/// A window without a platform window behind it.
class QuietWindow final : public GLX::Core::Window {
 public:
  QuietWindow()
      : GLX::Core::Window(*Vantor::Detail::NullInstance<System::Window>::instance, Vantor::Detail::gNullObject) {}
  void OnRefresh() override {}
  void OnClose() override {}
};

}  // namespace Vantor::GLX::Testing
