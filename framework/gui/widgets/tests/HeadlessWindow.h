#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/widgets/Window.h"
#include "framework/system/Window.h"

namespace Vantor::GLX::Testing {

/// A top-level window holding content, on a platform window that shows
/// nothing; the window goes before its platform window.
struct HeadlessWindow {
  explicit HeadlessWindow(Object& content) : window(new (Heap{}) Window(platform, Vantor::Detail::gNullObject)) {
    window->SetContent(content);
  }
  ~HeadlessWindow() { window = nullptr; }
  HeadlessWindow(const HeadlessWindow&) = delete;
  HeadlessWindow& operator=(const HeadlessWindow&) = delete;

  System::NullWindow platform;
  Reference<Window, false> window;
};

}  // namespace Vantor::GLX::Testing
