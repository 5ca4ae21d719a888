#include "framework/gui/library/StyleSheet.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/ide/client/GUIAccess.h"

namespace Vantor::GLX {

namespace {

/// The IDE's reload pass against the desktop: it waits for the desktop,
/// runs in a graphics access and leaves style sheets to reload themselves.
class DesktopAccess final : public IDE::GUIAccess {
 public:
  constexpr DesktopAccess() noexcept = default;

  bool HasDesktop() const noexcept override { return Core::Desktop::Exists(); }
  void BeginAccess() override { Core::Context::Enter(); }
  void EndAccess() override { Core::Context::Leave(); }
  bool IsStyleSheet(const Vantor::Object& object) const noexcept override { return object.IsA<StyleSheet>(); }
};

// Constant-initialised and trivially destroyed, so it is in place before
// any installation and stays valid to the end of the program.
constinit DesktopAccess gAccess;

/// Installs the access at program start.
struct Installation {
  Installation() noexcept { IDE::GUIAccess::Install(gAccess); }
};

const Installation gInstallation;

}  // namespace

}  // namespace Vantor::GLX

// Nothing refers to the installation; every program that links the library
// asks the linker for this symbol (kerf_unit_registrations), which brings it in.
extern "C" {
extern const unsigned char kerf_glx_ide_access;
const unsigned char kerf_glx_ide_access = 1;
}
