#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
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
class Instance;
class ValueDisplay;

/// The root GUI object of an editor window: the product's editor page framed
/// by the header items, the browser pane with its side panes, the hint pane
/// and the dialogs. Other views reach the framework panes through it; its one
/// implementation is private to the main view's source. Main thread only.
class MainView : public Vantor::GLX::Split {
  VANTOR_OBJECT_CLASS(MainView, Vantor::GLX::Split, "MainView")
 public:
  /// What the main view asks of the product's answer table (Callback.h):
  ///
  ///   request              argument                          answer
  ///   -------------------  --------------------------------  ----------------------------------
  ///   kEditorPageRequest   16: addresses of the instance and  8: address of a new editor page
  ///                        of the main view                   (a Plexa::Editor); empty: a bare one
  ///   kRepositoryRequest   none                               8: domain key, then class key of
  ///                                                           the content pane's repository
  static constexpr Vantor::Key32 kEditorPageRequest{9u};
  static constexpr Vantor::Key32 kRepositoryRequest{11u};
  /// The session record in the instance's settings and the last pane and
  /// folder in the global settings (MainViewImpl.h has their layouts).
  static constexpr Vantor::Key32 kMainViewStateKey{0x34B776ACu};
  static constexpr Vantor::Key32 kMainViewPrefsKey{0xB3367D05u};

  /// The main view of one editor window of instance, framing the editor
  /// page the product makes for module. While the GUI library lives.
  static Vantor::Reference<MainView> Create(Instance& instance, Engine::Module& module);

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
