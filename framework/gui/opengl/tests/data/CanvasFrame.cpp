// Test tool: one frame of a window canvas, for a GL tracer to record.
//
//   glx_opengl_canvas_frame [shaders]
//
// Makes the OpenGL renderer (the shader path with the argument "shaders", anti-aliasing off) and a canvas
// of no platform window, sizes it 300 × 200 at density 2 and draws one frame: SetCurrent, SetClip(10, 20, 30,
// 40), Flush. Exits with 0 when the renderer started, else 1.

#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/gui/opengl/OpenGL.h"
#include "framework/system/Renderer.h"

#include <cstring>

int main(int argc, char** argv) {
  using namespace Vantor::System;
  // Held first, so that the strings and options below go before the core library does.
  const Vantor::Reference<Vantor::Library, false> core(&Vantor::AquireLibrary());
  Common::OpenGL::Register();
  Renderer::Configuration options;
  options.Insert(kAntiAliasingOption, 0u);
  options.Insert(kShadersOption, argc > 1 && std::strcmp(argv[1], "shaders") == 0 ? 1u : 0u);
  const Vantor::Reference<Renderer> renderer(Renderer::Create(options));
  if (!renderer->Status()) return 1;
  renderer->BeginAccess();
  const Vantor::Reference<Canvas> canvas(renderer->CreateCanvas(nullptr));
  canvas->SetSize({300, 200}, 2);
  canvas->SetCurrent();
  canvas->SetClip(10, 20, 30, 40);
  canvas->Flush();
  renderer->EndAccess();
  return 0;
}
