#pragma once

#include "framework/core/Array.h"
#include "instrument/ui/Control.h"

namespace Kerf::Editor {

/// A parameter control that shows a short caption of its own ("A", "Vel")
/// while it is unconnected, where a plain control shows no text. Main thread.
class EnvDisplayControl final : public Plexa::Control {
  VANTOR_OBJECT_CLASS(EnvDisplayControl, Plexa::Control, "Kerf::Editor::EnvDisplayControl")
 public:
  explicit EnvDisplayControl(const wchar_t* idleText);

  /// The control's own update clears its text when unconnected, so the
  /// caption goes on after it.
  void OnUpdate() override;

 private:
  Vantor::WString mIdleText;
};

}  // namespace Kerf::Editor
