#pragma once

#include "framework/gui/widgets/Split.h"

namespace Plexa {

class ValueDisplay;

/// The root object of an editor window: other views find the framework's
/// panes through it.
class MainView : public Vantor::GLX::Split {
  VANTOR_OBJECT_CLASS(MainView, Vantor::GLX::Split, "Plexa::MainView")
 public:
  /// The status field that shows the parameter being edited.
  virtual ValueDisplay& GetValueDisplay() = 0;
};

}  // namespace Plexa
