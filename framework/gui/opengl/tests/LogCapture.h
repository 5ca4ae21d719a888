#pragma once

#include "framework/system/Log.h"

#include <ostream>
#include <string>
#include <vector>

namespace Vantor::System::Common::Testing {

/// One line written to System::log.
struct LogLine {
  Debug::LogType type;
  std::string text;

  bool operator==(const LogLine&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const LogLine& line) {
    return out << static_cast<int>(line.type) << ": \"" << line.text << '"';
  }
};

/// While it lives, the lines written to System::log, in order. One at a time.
class LogCapture {
 public:
  LogCapture() : mSaved(log.GetOutput()) {
    current = this;
    log.SetOutput(&Capture);
  }
  ~LogCapture() {
    log.SetOutput(mSaved);
    current = nullptr;
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  /// The lines of the type.
  std::vector<std::string> Of(Debug::LogType type) const {
    std::vector<std::string> texts;
    for (const LogLine& line : lines)
      if (line.type == type) texts.push_back(line.text);
    return texts;
  }

  std::vector<LogLine> lines;

 private:
  static void Capture(Key32, Debug::LogType type, CStringView text) {
    current->lines.push_back({type, std::string(text.GetData(), text.GetSize())});
  }

  static inline LogCapture* current = nullptr;
  Debug::OutputRoutine mSaved;
};

}  // namespace Vantor::System::Common::Testing
