#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/opengl/GLFunctions.h"
#include "framework/gui/opengl/linux/OpenGL.h"
#include "framework/gui/opengl/tests/GLContext.h"
#include "framework/system/Renderer.h"
#include "framework/system/tests/WindowFixture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace Vantor::System::Common::Testing {

/// Renderers made by Renderer::Create, as the programs make them, on a virtual X server of the test's own
/// (WindowTest). Mesa's GLX driver is held for the whole process, on the server the tests run on where
/// there is one, so the renderer's connection closes at the end of every test like the program's. The
/// test's renderer and the GL table are gone again at its end.
class RendererTest : public Linux::WindowTest {
 protected:
  using Option = std::pair<Key32, unsigned int>;

  void SetUp() override {
    HoldGLXDriver();
    Linux::WindowTest::SetUp();
    if (IsSkipped()) return;
    // No display outside: held on the test's own.
    HoldGLXDriver();
    OpenGL::Register();
  }

  void TearDown() override {
    mRenderer = nullptr;
    gl = mSavedTable;
    Renderer::SetMaker(mSavedMaker);
    g_enableretina = false;
    g_truefullscreen = true;
    Linux::WindowTest::TearDown();
  }

  /// Renderer::Create with the options; the test holds what it gives, in place of the renderer it had, which
  /// goes first (its end leaves no context current).
  Renderer& Create(const Renderer::Configuration& configuration) {
    mRenderer = nullptr;
    mRenderer = &Renderer::Create(configuration);
    return *mRenderer;
  }
  Renderer& Create(std::initializer_list<Option> options) {
    Renderer::Configuration configuration;
    for (const auto& [key, value] : options) configuration.Insert(key, value);
    return Create(configuration);
  }

  /// A renderer of the drawing path, without anti-aliasing unless asked, with its GL context current.
  Linux::OpenGL& StartDrawing(bool shaders, bool antiAliased = false) {
    Create({{kAntiAliasingOption, antiAliased ? 1u : 0u}, {kShadersOption, shaders ? 1u : 0u}});
    Linux::OpenGL* renderer = GetOpenGL();
    EXPECT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->flags & OpenGL::kShaderFlag, shaders ? OpenGL::kShaderFlag : 0);
    renderer->BeginAccess();
    return *renderer;
  }

  /// The renderer Create made, as the platform's class; null for the null renderer.
  Linux::OpenGL* GetOpenGL() const {
    return mRenderer->GetType() == Key32("OpenGL") ? static_cast<Linux::OpenGL*>(mRenderer.Get()) : nullptr;
  }

  Reference<Renderer> mRenderer;

 private:
  GLFunctions mSavedTable = gl;
  Renderer::Maker mSavedMaker = Renderer::GetMaker();
};

}  // namespace Vantor::System::Common::Testing
