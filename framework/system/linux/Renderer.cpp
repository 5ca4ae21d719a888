#include "framework/system/Renderer.h"

#include "framework/system/linux/App.h"
#include "framework/system/linux/Screens.h"

namespace Vantor::System {

namespace {

/// The renderer unit's maker; null until it registers.
Renderer::Maker gMaker = nullptr;

/// An option's value read as a bool; absent options take their default.
bool IsOn(const Renderer::Configuration& configuration, Key32 option, bool absent) {
  const unsigned int fallback = absent ? 1 : 0;
  return *configuration.SearchValue(option, &fallback) != 0;
}

/// The display scale factor of the screens the X server has.
int GetDisplayScaleFactor() {
  if (!Linux::App::IsAwake()) return 1;
  Linux::App& app = Linux::App::GetInstance();
  Linux::UseScreenSource(app);
  return app.GetDisplayScaleFactor();
}

}  // namespace

void Renderer::SetMaker(Maker maker) noexcept { gMaker = maker; }

Renderer::Maker Renderer::GetMaker() noexcept { return gMaker; }

Renderer& Renderer::Create(const Configuration& configuration) {
  // The switches are set in this order, and the first stands even when no
  // renderer is wanted.
  g_enableretina = IsOn(configuration, kRetinaOption, true) && GetDisplayScaleFactor() > 1;
  Renderer& none = *Detail::NullInstance<Renderer>::instance;
  if (IsOn(configuration, kNoRendererOption, false)) return none;
  const bool shaders = IsOn(configuration, kShadersOption, false);
  const bool antialiasing = IsOn(configuration, kAntiAliasingOption, true);
  const bool renderToTexture = IsOn(configuration, kRenderToTextureOption, true);
  g_truefullscreen = IsOn(configuration, kTrueFullscreenOption, true);
  if (!gMaker) return none;
  return gMaker(g_enableretina, shaders, antialiasing, renderToTexture);
}

}  // namespace Vantor::System
