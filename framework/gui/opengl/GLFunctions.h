#pragma once

#include <cstddef>

// Every GL function the renderer calls, one line each: the member of the table that calls it (named as the
// GL function it is bound to), its result and its parameter types. The renderer never links a GL function:
// it calls through the process's one table, gl, which a binder fills once a context is current and which
// tests replace with functions of their own. The lists also give the binder (linux/) and the tests every
// member.
//
// The GL types: GLenum, GLbitfield and GLuint are unsigned int, GLint and GLsizei int, GLboolean unsigned
// char, GLushort unsigned short, GLubyte unsigned char, GLchar char, GLfloat float, GLdouble double, GLsizeiptr
// and GLintptr std::ptrdiff_t.

/// OpenGL 1.x, bound by their own names.
#define VANTOR_GL_FIXED_FUNCTIONS(X)                                                                       \
  X(glGetError, unsigned int)                                                                              \
  X(glGetString, const unsigned char*, unsigned int)                                                       \
  X(glGetIntegerv, void, unsigned int, int*)                                                               \
  X(glEnable, void, unsigned int)                                                                          \
  X(glDisable, void, unsigned int)                                                                         \
  X(glBlendFunc, void, unsigned int, unsigned int)                                                         \
  X(glLineStipple, void, int, unsigned short)                                                              \
  X(glTexEnvi, void, unsigned int, unsigned int, int)                                                      \
  X(glPixelStorei, void, unsigned int, int)                                                                \
  X(glColorMask, void, unsigned char, unsigned char, unsigned char, unsigned char)                         \
  X(glGenTextures, void, int, unsigned int*)                                                               \
  X(glDeleteTextures, void, int, const unsigned int*)                                                      \
  X(glTexParameteri, void, unsigned int, unsigned int, int)                                                \
  X(glClearColor, void, float, float, float, float)                                                        \
  X(glClear, void, unsigned int)                                                                           \
  X(glEnableClientState, void, unsigned int)                                                               \
  X(glMatrixMode, void, unsigned int)                                                                      \
  X(glLoadIdentity, void)                                                                                  \
  X(glOrtho, void, double, double, double, double, double, double)                                         \
  X(glViewport, void, int, int, int, int)                                                                  \
  X(glScissor, void, int, int, int, int)                                                                   \
  X(glReadBuffer, void, unsigned int)                                                                      \
  X(glReadPixels, void, int, int, int, int, unsigned int, unsigned int, void*)                             \
  X(glLoadMatrixf, void, const float*)                                                                     \
  X(glColor4fv, void, const float*)                                                                        \
  X(glDisableClientState, void, unsigned int)                                                              \
  X(glVertexPointer, void, int, unsigned int, int, const void*)                                            \
  X(glColorPointer, void, int, unsigned int, int, const void*)                                             \
  X(glTexCoordPointer, void, int, unsigned int, int, const void*)                                          \
  X(glStencilFunc, void, unsigned int, int, unsigned int)                                                  \
  X(glStencilOp, void, unsigned int, unsigned int, unsigned int)                                           \
  X(glLineWidth, void, float)                                                                              \
  X(glDrawArrays, void, unsigned int, int, int)                                                            \
  X(glBindTexture, void, unsigned int, unsigned int)                                                       \
  X(glTexImage2D, void, unsigned int, int, int, int, int, int, unsigned int, unsigned int, const void*)    \
  X(glTexSubImage2D, void, unsigned int, int, int, int, int, int, unsigned int, unsigned int, const void*) \
  X(glTexEnvfv, void, unsigned int, unsigned int, const float*)

/// Buffers and the shader functions of OpenGL 2.0, bound by their own names.
#define VANTOR_GL_GENERAL_FUNCTIONS(X)                                                             \
  X(glGenBuffers, void, int, unsigned int*)                                                        \
  X(glDeleteBuffers, void, int, const unsigned int*)                                               \
  X(glBindBuffer, void, unsigned int, unsigned int)                                                \
  X(glBufferData, void, unsigned int, std::ptrdiff_t, const void*, unsigned int)                   \
  X(glBufferSubData, void, unsigned int, std::ptrdiff_t, std::ptrdiff_t, const void*)              \
  X(glCreateProgram, unsigned int)                                                                 \
  X(glDeleteProgram, void, unsigned int)                                                           \
  X(glCreateShader, unsigned int, unsigned int)                                                    \
  X(glDeleteShader, void, unsigned int)                                                            \
  X(glShaderSource, void, unsigned int, int, const char* const*, const int*)                       \
  X(glCompileShader, void, unsigned int)                                                           \
  X(glAttachShader, void, unsigned int, unsigned int)                                              \
  X(glLinkProgram, void, unsigned int)                                                             \
  X(glGetProgramiv, void, unsigned int, unsigned int, int*)                                        \
  X(glGetProgramInfoLog, void, unsigned int, int, int*, char*)                                     \
  X(glGetShaderiv, void, unsigned int, unsigned int, int*)                                         \
  X(glGetShaderInfoLog, void, unsigned int, int, int*, char*)                                      \
  X(glUseProgram, void, unsigned int)                                                              \
  X(glGetUniformLocation, int, unsigned int, const char*)                                          \
  X(glUniform2fv, void, int, int, const float*)                                                    \
  X(glUniform4fv, void, int, int, const float*)                                                    \
  X(glUniformMatrix4fv, void, int, int, unsigned char, const float*)                               \
  X(glEnableVertexAttribArray, void, unsigned int)                                                 \
  X(glDisableVertexAttribArray, void, unsigned int)                                                \
  X(glVertexAttrib4fv, void, unsigned int, const float*)                                           \
  X(glVertexAttribPointer, void, unsigned int, int, unsigned int, unsigned char, int, const void*) \
  X(glBindAttribLocation, void, unsigned int, unsigned int, const char*)

/// Framebuffer objects and mipmap generation: the functions of OpenGL 3.0 or of the framebuffer-object extension
/// (which names them the same), or none at all on an older GL.
#define VANTOR_GL_FRAMEBUFFER_FUNCTIONS(X)                                                       \
  X(glGenerateMipmap, void, unsigned int)                                                        \
  X(glGenFramebuffers, void, int, unsigned int*)                                                 \
  X(glDeleteFramebuffers, void, int, const unsigned int*)                                        \
  X(glBindFramebuffer, void, unsigned int, unsigned int)                                         \
  X(glFramebufferTexture2D, void, unsigned int, unsigned int, unsigned int, unsigned int, int)   \
  X(glBlitFramebuffer, void, int, int, int, int, int, int, int, int, unsigned int, unsigned int) \
  X(glCheckFramebufferStatus, unsigned int, unsigned int)                                        \
  X(glGenRenderbuffers, void, int, unsigned int*)                                                \
  X(glDeleteRenderbuffers, void, int, const unsigned int*)                                       \
  X(glBindRenderbuffer, void, unsigned int, unsigned int)                                        \
  X(glRenderbufferStorage, void, unsigned int, unsigned int, int, int)                           \
  X(glRenderbufferStorageMultisample, void, unsigned int, int, unsigned int, int, int)           \
  X(glFramebufferRenderbuffer, void, unsigned int, unsigned int, unsigned int, unsigned int)

/// Every member of the table: the three lists and glFlushRender, which ends the GL's pending work after
/// uploads and at the end of drawing into a bitmap (bound to glFlush).
#define VANTOR_GL_FUNCTIONS(X)   \
  X(glFlushRender, void)         \
  VANTOR_GL_FIXED_FUNCTIONS(X)   \
  VANTOR_GL_GENERAL_FUNCTIONS(X) \
  VANTOR_GL_FRAMEBUFFER_FUNCTIONS(X)

namespace Vantor::System::Common {

/// The GL functions the renderer calls; null until bound.
struct GLFunctions {
#define VANTOR_GL_MEMBER(name, result, ...) result (*name)(__VA_ARGS__) = nullptr;
  VANTOR_GL_FUNCTIONS(VANTOR_GL_MEMBER)
#undef VANTOR_GL_MEMBER
};

/// The process's table, shared by every renderer and written on the GUI thread only: by the binder, by the
/// renderer's initialisation (which replaces the framebuffer bind and mipmap generation where the GL lacks
/// them) and by tests.
inline GLFunctions gl;

/// Binds glFlushRender and the fixed and general functions to the GL of the current context. The
/// framebuffer functions stay as they are.
void BindGLFunctions(GLFunctions& table);

/// Binds the framebuffer functions to the GL of the current context, by the names OpenGL 3.0 and the
/// framebuffer-object extension give them alike; a GL without them (present false) gets none, so that the
/// renderer's initialisation puts its stand-ins in place of an earlier context's functions.
void BindFramebufferFunctions(GLFunctions& table, bool present);

}  // namespace Vantor::System::Common
