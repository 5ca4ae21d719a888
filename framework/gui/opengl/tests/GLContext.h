#pragma once

#include "framework/gui/opengl/GLFunctions.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

namespace Vantor::System::Common::Testing {

/// Keeps Mesa's GLX driver loaded for the rest of the process, on a connection to the display DISPLAY names
/// that is never closed; false when there is none (a later call tries again). Mesa's software driver loses
/// 128 bytes whenever the last display that used GLX closes, which the leak check of the sanitizer build
/// would take for ours: with the driver held, the connections of tests and renderers can close.
bool HoldGLXDriver();
/// Whether the process has loaded Mesa's GLX driver: from then on it ignores version overrides.
bool GLXWasUsedBefore();

/// A GL context of the display HoldGLXDriver holds, current on an unmapped 1 × 1 window while it lives: the
/// renderer's configuration without multisampling, compatibility profile; gl is bound to it (the table it
/// replaced comes back afterwards). On Xvfb that is Mesa's llvmpipe.
class GLContext {
 public:
  /// versionOverride, when given, is the GL version Mesa is to report (MESA_GL_VERSION_OVERRIDE). Mesa
  /// reads it once per process, so only the process's first context can have one.
  explicit GLContext(const char* versionOverride = nullptr);
  ~GLContext();
  GLContext(const GLContext&) = delete;
  GLContext& operator=(const GLContext&) = delete;

  /// Whether there is a display at all.
  bool HasDisplay() const;
  /// Empty when the context is current, else what failed.
  const std::string& GetProblem() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
  GLFunctions mSaved;
};

/// A fixture whose tests run in a fresh context (and are skipped without an X display).
class ContextTest : public ::testing::Test {
 protected:
  void SetUp() override { Open(nullptr); }

  void Open(const char* versionOverride) {
    mContext = std::make_unique<GLContext>(versionOverride);
    if (!mContext->HasDisplay()) GTEST_SKIP() << "no X display to open";
    ASSERT_EQ(mContext->GetProblem(), "");
  }

  std::unique_ptr<GLContext> mContext;
};

/// A fixture for the first context of a process, which Mesa can be told to give another version. CTest runs
/// every test in a process of its own; in a run of the whole program, only the first such test is run.
class VersionOverrideTest : public ContextTest {
 protected:
  void SetUp() override {
    if (GLXWasUsedBefore()) GTEST_SKIP() << "Mesa takes a version override at a process's first context only";
  }
};

// Read-backs of the current context's state, past the renderer's table.

/// glGetIntegerv of one value.
int ReadInteger(unsigned int name);
std::array<int, 4> ReadViewport();
std::array<int, 4> ReadScissorBox();
bool ReadEnabled(unsigned int capability);
/// GL_PROJECTION_MATRIX (0x0BA7) or GL_MODELVIEW_MATRIX (0x0BA6).
std::array<float, 16> ReadMatrix(unsigned int which);
std::array<float, 4> ReadCurrentColour();
std::array<float, 2> ReadUniform2(unsigned int program, const char* name);
std::array<float, 4> ReadUniform4(unsigned int program, const char* name);
bool IsProgram(unsigned int name);
bool IsVertexAttribArrayEnabled(unsigned int index);
/// Drains every pending GL error.
void ClearErrors();

inline constexpr unsigned int kCurrentProgram = 0x8B8D;    // GL_CURRENT_PROGRAM
inline constexpr unsigned int kMatrixMode = 0x0BA0;        // GL_MATRIX_MODE
inline constexpr unsigned int kModelViewMatrix = 0x0BA6;   // GL_MODELVIEW_MATRIX
inline constexpr unsigned int kProjectionMatrix = 0x0BA7;  // GL_PROJECTION_MATRIX

}  // namespace Vantor::System::Common::Testing
