#include "framework/system/Renderer.h"

#include "framework/system/linux/App.h"
#include "framework/system/linux/Screens.h"

namespace Vantor::System {

namespace {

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

Renderer& Renderer::Create(const Configuration& configuration) {
  // The switches are set in this order, and the first stands even when no
  // renderer is wanted.
  g_enableretina = IsOn(configuration, kRetinaOption, true) && GetDisplayScaleFactor() > 1;
  Renderer& none = *Detail::NullInstance<Renderer>::instance;
  if (IsOn(configuration, kNoRendererOption, false)) return none;
  g_truefullscreen = IsOn(configuration, kTrueFullscreenOption, true);
  // No graphics back-end is built for this platform yet.
  return none;
}

}  // namespace Vantor::System
