#pragma once

#include "framework/gui/opengl/GLFunctions.h"

#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Vantor::System::Common::Testing {

/// GL names as a list: what the recorded delete functions were given.
struct NameList {
  std::vector<unsigned int> names;
};

/// The floats a vector call (glUniform4fv, glLoadMatrixf...) was given.
struct Floats {
  std::vector<float> values;
};

/// Stands for a pointer argument in an expected call.
struct AnyPointer {};
inline constexpr AnyPointer kPointer;

/// One argument of a recorded call as text: enums and names (unsigned) in hex, texts quoted, floats of
/// vector calls in brackets, other pointers as "*".
template <class T>
std::string FormatArgument(T value) {
  char text[64];
  if constexpr (std::is_same_v<T, NameList>) {
    std::string list = "[";
    for (unsigned int name : value.names) list += (list.size() > 1 ? ", " : "") + FormatArgument(name);
    return list + "]";
  } else if constexpr (std::is_same_v<T, Floats>) {
    std::string list = "[";
    for (float element : value.values) list += (list.size() > 1 ? ", " : "") + FormatArgument(element);
    return list + "]";
  } else if constexpr (std::is_same_v<T, AnyPointer>) {
    return "*";
  } else if constexpr (std::is_same_v<T, const char*>) {
    return value ? "\"" + std::string(value) + "\"" : std::string("null");
  } else if constexpr (std::is_pointer_v<T>) {
    return value ? "*" : "null";
  } else if constexpr (std::is_same_v<T, unsigned int> || std::is_same_v<T, unsigned short>) {
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned int>(value));
  } else if constexpr (std::is_floating_point_v<T>) {
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  } else {
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
  }
  return text;
}

/// A call as the recording table writes it: "glBlendFunc(0x302, 0x303)".
template <class... Arguments>
std::string Call(std::string_view name, Arguments... arguments) {
  std::string text(name);
  text += '(';
  [[maybe_unused]] const char* separator = "";
  ((text += separator, text += FormatArgument(arguments), separator = ", "), ...);
  return text + ')';
}

/// While it lives, gl is a table that writes down every call in order and answers from the fields below;
/// the table it replaced comes back afterwards. One at a time.
class RecordingGL {
 public:
  RecordingGL();
  ~RecordingGL();
  RecordingGL(const RecordingGL&) = delete;
  RecordingGL& operator=(const RecordingGL&) = delete;

  /// The recording being written, or null.
  static RecordingGL* current;

  /// Every call so far.
  std::vector<std::string> calls;
  /// The texts glShaderSource received, in order.
  std::vector<std::string> sources;

  /// glGetError's answers, in order; then 0.
  std::deque<unsigned int> errors;
  /// glGetString's texts; null for a name without one.
  std::map<unsigned int, const char*> texts;
  /// glGetIntegerv's values; a name without one leaves the integer as it was, as a GL that rejects the query.
  std::map<unsigned int, int> integers;
  /// Compile or link status by object; 1 for an object without one.
  std::map<unsigned int, int> statuses;
  /// The info log of every object.
  std::string infoLog;
  /// The next name glGen* or glCreate* makes.
  unsigned int nextName = 1;
  /// The next location glGetUniformLocation answers.
  int nextLocation = 10;

 private:
  GLFunctions mSaved;
};

}  // namespace Vantor::System::Common::Testing
