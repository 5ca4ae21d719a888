#include "framework/gui/opengl/CheckGLError.h"

#include "framework/core/Array.h"
#include "framework/core/Assert.h"
#include "framework/gui/opengl/GLFunctions.h"
#include "framework/system/Log.h"

#include <cstring>

namespace Vantor::System::Common {

namespace {

struct ErrorName {
  unsigned int error;
  const char* name;
};

// The value itself is never written; the name of 0x8031 ends in a 1.
constexpr ErrorName kErrorNames[] = {
    {0x0500, "GL_INVALID_ENUM"},
    {0x0501, "GL_INVALID_VALUE"},
    {0x0502, "GL_INVALID_OPERATION"},
    {0x0503, "GL_STACK_OVERFLOW"},
    {0x0504, "GL_STACK_UNDERFLOW"},
    {0x0505, "GL_OUT_OF_MEMORY"},
    {0x0506, "GL_INVALID_FRAMEBUFFER_OPERATION"},
    {0x0507, "GL_CONTEXT_LOST"},
    {0x8031, "GL_TABLE_TOO_LARGE1"},
};

constexpr char kUnknownError[] = "(unknown)";

}  // namespace

CStringView CheckGLError::GetErrorName(unsigned int error) noexcept {
  for (const ErrorName& entry : kErrorNames)
    if (entry.error == error) return CStringView(entry.name);
  return CStringView(kUnknownError);
}

void CheckGLError::Check(CStringView label) {
  const unsigned int error = gl.glGetError();
  if (error == 0) return;
  const CStringView name = GetErrorName(error);
  const unsigned int length = label.GetSize() + 1 + name.GetSize();
  CString line;
  line.SetSizeForOverwrite(length);
  char* text = line.GetData();
  std::memcpy(text, label.GetData(), label.GetSize());
  text[label.GetSize()] = ' ';
  std::memcpy(text + label.GetSize() + 1, name.GetData(), name.GetSize());
  // The console output reads the pointer alone, as a zero-terminated string.
  VANTOR_ASSERT(text[length] == 0);
  log.GetOutput()(log.GetKey(), Debug::kLogFailure, line.GetView());
}

void CheckGLError::CheckQuietly(CStringView label) noexcept {
  try {
    Check(label);
  } catch (...) {
    // A report must not replace the exception the scope may be unwinding for.
  }
}

}  // namespace Vantor::System::Common
