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
    Types().clear();
    log.SetOutput(&Catch);
  }
  ~LogCapture() { log.SetOutput(&Debug::Namespace::Discard); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::string>& GetLines() const { return Lines(); }
  /// The log type of each line.
  const std::vector<Debug::LogType>& GetTypes() const { return Types(); }

 private:
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  static std::vector<Debug::LogType>& Types() {
    static std::vector<Debug::LogType> types;
    return types;
  }
  static void Catch(Key32, Debug::LogType type, CStringView text) {
    Lines().emplace_back(text.GetData(), text.GetSize());
    Types().push_back(type);
  }
};

}  // namespace Vantor::GLX::Testing
