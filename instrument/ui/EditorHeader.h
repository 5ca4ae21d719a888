#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"
#include "instrument/ui/Editor.h"

namespace Plexa {

/// The bar at the top of an editor: a left group for the main view's and
/// the page's items, the module's transport when it has one, and a right
/// group. Made by Editor::EnableHeader, which it registers with; it leaves
/// the editor header-less again when it goes. Main thread only.
class Editor::Header final : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(Header, Vantor::GLX::Object, "Plexa::Editor::Header")
 public:
  explicit Header(Editor& editor);
  ~Header() override;

  Vantor::GLX::Object& GetLeftGroup() const noexcept { return *mLeft; }
  Vantor::GLX::Object& GetRightGroup() const noexcept { return *mRight; }
  Editor& GetEditor() const noexcept { return *mEditor; }

 private:
  friend class Editor;

  /// The separator and the transport view, when the module has a transport.
  void AddTransport();

  Vantor::Reference<Vantor::GLX::Object> mLeft;
  Vantor::Reference<Vantor::GLX::Object> mRight;
  /// Cleared by the editor's end: a header someone else holds outlives it.
  Editor* mEditor;
};

}  // namespace Plexa
