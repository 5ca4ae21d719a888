/*
 * Fills the table of GL functions with addresses that GLX looks up by name. The lists of functions
 * are macros, expanded once for compile-time type checks and once for binding, so a name added to
 * a list gets both. The framebuffer group is bound apart, once the caller knows whether the GL has
 * it.
 */
#include "framework/gui/opengl/GLFunctions.h"

// Has glext.h declare the functions themselves, whose types the checks below take with decltype.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>

#include <type_traits>

namespace Vantor::System::Common {

namespace {

// The table's types are written out by hand; the GL's own declarations prove them.
#define VANTOR_GL_SAME_TYPE(name, ...)                                          \
  static_assert(std::is_same_v<decltype(GLFunctions::name), decltype(&::name)>, \
                "the table's " #name " does not have the GL function's type");
VANTOR_GL_FIXED_FUNCTIONS(VANTOR_GL_SAME_TYPE)
VANTOR_GL_GENERAL_FUNCTIONS(VANTOR_GL_SAME_TYPE)
VANTOR_GL_FRAMEBUFFER_FUNCTIONS(VANTOR_GL_SAME_TYPE)
#undef VANTOR_GL_SAME_TYPE
static_assert(std::is_same_v<decltype(GLFunctions::glFlushRender), decltype(&::glFlush)>);

template <class Function>
void Bind(Function& entry, const char* name) {
  entry = reinterpret_cast<Function>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

}  // namespace

void BindGLFunctions(GLFunctions& table) {
  // The entry's name differs from GL's, so the macro that makes the string from the entry cannot
  // bind it.
  Bind(table.glFlushRender, "glFlush");
#define VANTOR_GL_BIND(name, ...) Bind(table.name, #name);
  VANTOR_GL_FIXED_FUNCTIONS(VANTOR_GL_BIND)
  VANTOR_GL_GENERAL_FUNCTIONS(VANTOR_GL_BIND)
#undef VANTOR_GL_BIND
}

// GLX can return an address even for a function the GL lacks, so present decides, not the lookup;
// absent entries become null.
void BindFramebufferFunctions(GLFunctions& table, bool present) {
#define VANTOR_GL_BIND(name, ...) \
  if (present)                    \
    Bind(table.name, #name);      \
  else                            \
    table.name = nullptr;
  VANTOR_GL_FRAMEBUFFER_FUNCTIONS(VANTOR_GL_BIND)
#undef VANTOR_GL_BIND
}

}  // namespace Vantor::System::Common
