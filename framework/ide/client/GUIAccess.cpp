#include "framework/ide/client/GUIAccess.h"

namespace Vantor::IDE {

namespace {

/// No GUI toolkit: no desktop, no style sheets.
class NoGUI final : public GUIAccess {
 public:
  constexpr NoGUI() noexcept = default;

  bool HasDesktop() const noexcept override { return false; }
  void BeginAccess() override {}
  void EndAccess() override {}
  bool IsStyleSheet(const Object&) const noexcept override { return false; }
};

constinit NoGUI gNoGUI;
// Constant-initialised, so an installation made while the GUI library's
// static data is built finds it set and is not overwritten.
constinit GUIAccess* gAccess = &gNoGUI;

}  // namespace

GUIAccess& GUIAccess::Get() noexcept { return *gAccess; }

GUIAccess& GUIAccess::Install(GUIAccess& access) noexcept {
  GUIAccess& replaced = *gAccess;
  gAccess = &access;
  return replaced;
}

}  // namespace Vantor::IDE
