#pragma once

#include "framework/core/Array.h"
#include "framework/core/ObjectClass.h"
#include "framework/core/Reference.h"

// The windows of the views the user's script declares: each runs its view
// script in a user-interface context of the script component.

namespace Plexa::Engine {
class VantorVM;
}
namespace Vantor::GLX {
class Object;
class Window;
}  // namespace Vantor::GLX
namespace Vantor::System {
class Window;
}
namespace Vantor::VM {
class Context;
class Compiler;
class TBindings;
}  // namespace Vantor::VM

namespace Kerf::Editor {

/// The view script's entry function, `GLX::Object OnCreateView()`: its
/// answer is the window's content.
inline constexpr const char* kViewEntry = "OnCreateView";

/// One view's window, titled with the view's first text. Its context binds
/// the core, data, file and GUI names and the component's names for a user
/// interface; the view script is the view's second text, a path beside the
/// program. The component and its program context are held while the
/// window lives. Main thread only.
class ScriptView final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(ScriptView, Vantor::Object, "Kerf::Editor::ScriptView")
 public:
  using Views = Vantor::Array<Vantor::Reference<ScriptView>>;

  /// A window for each view of vm beside parent, keeping what parent's
  /// window keeps; a view whose script fails to build, or answers no
  /// object, opens none.
  static Views OpenAll(Plexa::Engine::VantorVM& vm, Vantor::System::Window& parent);

  ScriptView(Plexa::Engine::VantorVM& vm, unsigned int view);
  ~ScriptView() override;

  /// Whether the view script ran and gave a content.
  bool IsOpen() const noexcept { return mContent.Get() != nullptr; }
  /// Shows the content in a new window above parent, sized to it, that
  /// keeps the owner of parent's window (never parent itself, which holds
  /// the editor that holds this).
  void Show(Vantor::System::Window& parent);
  /// Lets the window go at the next tick, as its close button does; the
  /// content and the context stay.
  void Close();
  Vantor::GLX::Object* GetContent() const noexcept { return mContent.Get(); }
  Vantor::GLX::Window* GetWindow() const noexcept;
  Vantor::VM::Context* GetContext() const noexcept { return mContext.Get(); }
  const Vantor::WString& GetTitle() const noexcept { return mTitle; }

 private:
  class ViewWindow;

  /// At each tick while the window shows: a message handler of the view
  /// that aborted (over its budget, for one) has its error published once,
  /// and the window goes, the view script refusing every later call.
  static void Watch(void* view);

  Vantor::Reference<Plexa::Engine::VantorVM, false> mVM;
  Vantor::Reference<Vantor::VM::Context, false> mProgram;
  Vantor::Reference<Vantor::Object, false> mShared;
  Vantor::Reference<Vantor::VM::TBindings, false> mBindings;
  Vantor::Reference<Vantor::VM::Compiler, false> mCompiler;
  Vantor::Reference<Vantor::VM::Context, false> mContext;
  Vantor::Reference<Vantor::GLX::Object, false> mContent;
  Vantor::Reference<Vantor::System::Window, false> mPlatform;
  Vantor::Reference<ViewWindow, false> mWindow;
  Vantor::Reference<Vantor::Object> mWatch;
  Vantor::WString mTitle;
};

}  // namespace Kerf::Editor
