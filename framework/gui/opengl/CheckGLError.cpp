#include "framework/gui/opengl/CheckGLError.h"

#include "framework/gui/opengl/GLFunctions.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Log.h"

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

void CheckGLError::Check(CStringView label) noexcept {
  const unsigned int error = gl.glGetError();
  if (error == 0) return;
  Debug::Detail::Print(log, Debug::kLogFailure, label, GetErrorName(error));
}

}  // namespace Vantor::System::Common
