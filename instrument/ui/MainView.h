#pragma once

#include "framework/core/ArrayView.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/widgets/Split.h"

namespace ORV {
class PrefsDialog;
}
namespace Quarry {
class View;
}

namespace Plexa {

namespace Engine {
class Module;
}

class AssignmentEditor;
class FileBrowser;
class HintFile;
class ValueDisplay;

/// The root GUI object of an editor window: the product's editor page framed
/// by the header items, the browser pane with its side panes, the hint pane
/// and the dialogs. Other views reach the framework panes through it; its one
/// implementation is private to the main view's source. Main thread only.
class MainView : public Vantor::GLX::Split {
  VANTOR_OBJECT_CLASS(MainView, Vantor::GLX::Split, "MainView")
 public:
  /// The engine module the view was created for: the module whose
  /// parameters controls may learn and automate.
  virtual Engine::Module& GetModule() const = 0;
  virtual const HintFile& GetHints() const = 0;
  /// Adds pane to the browser pane's selector with a tab button of style
  /// that carries the hint of name from hints.
  virtual void AddSidePane(Vantor::GLX::Style& style, Vantor::GLX::Object& pane, HintFile& hints,
                           Vantor::CStringView name) = 0;
  virtual Quarry::View& GetDatabaseView() = 0;
  virtual FileBrowser& GetFileBrowser() = 0;
  virtual AssignmentEditor& GetAssignmentEditor() = 0;
  virtual ValueDisplay& GetValueDisplay() = 0;
  virtual ORV::PrefsDialog& GetPrefsDialog() = 0;
  /// Shows the browser pane with pane selected; a pane it does not hold is
  /// ignored.
  virtual void ShowSidePane(Vantor::GLX::Object& pane) = 0;
};

}  // namespace Plexa
