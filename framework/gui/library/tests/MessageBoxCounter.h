#pragma once

#include "framework/gui/library/Library.h"

#include <string>
#include <vector>

namespace Vantor::GLX::Testing {

/// While it lives, the message boxes the GUI library asks for are written
/// down here instead of shown: tests that start a library whose renderer
/// fails would otherwise wait on a dialog nobody closes. One at a time.
class MessageBoxCounter {
 public:
  struct Box {
    unsigned int kind;
    std::wstring text;
    unsigned int buttons;
    unsigned int defaultButton;
  };

  MessageBoxCounter() : mSaved(Detail::gShowMessageBox) {
    current = this;
    Detail::gShowMessageBox = &Record;
  }
  ~MessageBoxCounter() {
    Detail::gShowMessageBox = mSaved;
    current = nullptr;
  }
  MessageBoxCounter(const MessageBoxCounter&) = delete;
  MessageBoxCounter& operator=(const MessageBoxCounter&) = delete;

  std::vector<Box> boxes;

 private:
  static unsigned int Record(unsigned int kind, WStringView text, ArrayViewOfType<const WString> buttons,
                             unsigned int defaultButton) {
    current->boxes.push_back({kind, std::wstring(text.begin(), text.end()), buttons.GetSize(), defaultButton});
    return defaultButton;
  }

  static inline MessageBoxCounter* current = nullptr;
  Detail::MessageBoxFn mSaved;
};

}  // namespace Vantor::GLX::Testing
