/*
 * Turns a constant table of features into toggles in the dialog's View section, skipping entries a
 * plug-in may not use. A press flips the feature and then restarts the interface, so a toggle sets
 * its selected look just once, when it is made.
 */
#include "instrument/ui/FeatureToggles.h"

#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Restart.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/system/Platform.h"
#include "instrument/app/CheckFeature.h"
#include "shell/Graphics.h"

namespace Plexa {

namespace {

struct FeatureToggle {
  Vantor::Key32 feature;
  const wchar_t* label;
  /// A plug-in may use it: the screen recorder's window sizes would resize the host's window.
  bool inPlugins;
};

constexpr FeatureToggle kToggles[] = {
    {kScreenCaptureFeature, L"Screen Capture", false},
    {kPlayerFeature, L"Player View", true},
};

}  // namespace

void AddFeatureToggles(ORV::GraphicsDialog& page) {
  const bool plugin = Vantor::System::kApplicationType != Vantor::System::kApplicationStandalone;
  for (const FeatureToggle& entry : kToggles) {
    if (plugin && !entry.inPlugins) continue;
    auto& toggle = *new (Vantor::Heap{}) ORV::GraphicsDialog::Toggle(*ORV::graphics, Vantor::WString(entry.label));
    Vantor::GLX::Select(toggle, CheckFeature(entry.feature));
    // The handler keeps its own copy of the key, as it runs on a press, after this loop has ended.
    const Vantor::Key32 feature = entry.feature;
    Vantor::GLX::SetEventHandlerVoid(toggle, Vantor::GLX::MsgID::kMouseDown, [feature] {
      // The state is read again at the press, so the switch inverts the current value, not the one
      // the toggle was made with.
      SetFeature(feature, !CheckFeature(feature));
      Vantor::GLX::Restart(Vantor::FnOfType<void()>());
    });
    toggle.SetAlignment(Vantor::GLX::kPositioningInline, Vantor::GLX::kOrientationNear, Vantor::GLX::kOrientationFit);
    toggle.SetParent(page.GetViewSection().GetBody());
  }
}

}  // namespace Plexa
