// Test tool: one drawing pass into an offscreen bitmap, for a GL tracer to record.
//
//   glx_opengl_bitmap_pass
//
// Makes the OpenGL renderer (fixed-function path, anti-aliasing off, render to texture on) and an RGBA
// bitmap without mipmaps, sizes it 100 × 50 at density 2 and draws one pass into it: SetCurrent (which
// takes a new render buffer), Clear, Flush. Exits with 0 when the renderer drew through framebuffer
// objects, else 1.

#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/gui/opengl/OpenGL.h"
#include "framework/system/Renderer.h"

int main() {
  using namespace Vantor::System;
  // Held first, so that the strings and options below go before the core library does.
  const Vantor::Reference<Vantor::Library, false> core(&Vantor::AquireLibrary());
  Common::OpenGL::Register();
  Renderer::Configuration options;
  options.Insert(kAntiAliasingOption, 0u);
  options.Insert(kShadersOption, 0u);
  options.Insert(kRenderToTextureOption, 1u);
  const Vantor::Reference<Renderer> renderer(Renderer::Create(options));
  if (!renderer->Status() || renderer->GetType() != Vantor::Key32("OpenGL")) return 1;
  if (!(static_cast<Common::OpenGL&>(*renderer).flags & Common::OpenGL::kFramebufferFlag)) return 1;
  renderer->BeginAccess();
  const Vantor::Reference<Canvas> bitmap(renderer->CreateBitmap(true, false));
  bitmap->SetSize({100, 50}, 2);
  bitmap->SetCurrent();
  renderer->Clear(Colour{1, 0, 0, 1});
  bitmap->Flush();
  renderer->EndAccess();
  return 0;
}
