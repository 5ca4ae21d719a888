#pragma once

#include "framework/gui/tree/Log.h"

#include <string>
#include <vector>

namespace Vantor::GLX::Testing {

/// Catches the lines written to the GLX log while it lives.
class LogCapture {
 public:
  LogCapture() {
    Lines().clear();
    log.SetOutput(&Catch);
  }
  ~LogCapture() { log.SetOutput(&Debug::Namespace::Discard); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::string>& GetLines() const { return Lines(); }

 private:
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  static void Catch(Key32, Debug::LogType, CStringView text) { Lines().emplace_back(text.GetData(), text.GetSize()); }
};

}  // namespace Vantor::GLX::Testing
