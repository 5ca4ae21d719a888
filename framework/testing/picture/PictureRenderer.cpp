/*
 * Makes an OpenGL renderer on the requested drawing path and reads back what is drawn with it. The
 * constructor holds the GLX driver before it creates the renderer, and sets mStarted only when
 * that path came up; graphics access then lasts until the destructor. Draw relies on that access,
 * so it needs a started renderer.
 */
#include "framework/testing/picture/PictureRenderer.h"

#include "framework/gui/opengl/OpenGL.h"
#include "framework/testing/picture/HoldGLXDriver.h"

namespace Vantor::System::Common::Testing {

PictureRenderer::PictureRenderer(bool shaders) {
  if (!HoldGLXDriver()) {
    // The null instance gives Get an object to return even without a display.
    mRenderer = Vantor::Detail::NullInstance<Renderer>::instance;
    return;
  }
  // Put back right after Create, so that registering OpenGL here does not outlast the constructor.
  const Renderer::Maker saved = Renderer::GetMaker();
  OpenGL::Register();
  Renderer::Configuration options;
  options.Insert(kAntiAliasingOption, 0);
  options.Insert(kShadersOption, shaders ? 1u : 0u);
  mRenderer = &Renderer::Create(options);
  Renderer::SetMaker(saved);
  if (!mRenderer->Status() || mRenderer->GetType() != Key32("OpenGL")) return;
  // With shaders true and the flag clear this is false, so a renderer on the other path does not
  // count as started.
  mStarted = ((static_cast<const OpenGL&>(*mRenderer).flags & OpenGL::kShaderFlag) != 0) == shaders;
  if (mStarted) mRenderer->BeginAccess();
}

PictureRenderer::~PictureRenderer() {
  if (mStarted) mRenderer->EndAccess();
}

Picture PictureRenderer::Draw(int width, int height, const Colour& background,
                              const std::function<void(Canvas&)>& draw) {
  const Reference<Canvas> canvas(&mRenderer->CreateCanvas(nullptr));
  if (!canvas->SetSize({width, height}, 1)) return {};
  canvas->SetCurrent();
  mRenderer->Clear(background);
  draw(*canvas);
  canvas->Flush();
  const ExportedBitmap exported = canvas->ExportBitmap();
  const Array<unsigned char>& bytes = exported.Get<1>();
  return {exported.Get<0>().width, exported.Get<0>().height, {bytes.GetData(), bytes.GetData() + bytes.GetSize()}};
}

}  // namespace Vantor::System::Common::Testing
