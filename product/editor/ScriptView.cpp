#include "product/editor/ScriptView.h"

#include "framework/core/NullInstance.h"
#include "framework/core/UTF8.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/widgets/Window.h"
#include "framework/ide/client/Client.h"
#include "framework/script/Context.h"
#include "framework/script/TBindings.h"
#include "framework/script/bindings/ScriptPath.h"
#include "framework/script/compiler/Build.h"
#include "framework/script/compiler/Compiler.h"
#include "framework/system/Library.h"
#include "framework/system/ReleaseAtTick.h"
#include "framework/system/Window.h"
#include "instrument/script/NodalVM.h"
#include "instrument/script/PlexaVM.h"
#include "instrument/script/VantorVMImpl.h"
#include "product/editor/ScriptEnvironments.h"

#include <utility>

namespace Kerf::Editor {

namespace {

using Plexa::Engine::VantorVM;
using Plexa::Engine::VantorVMImpl;
using Vantor::Reference;

/// A window with a title, a close button and a frame the user resizes.
constexpr unsigned int kViewWindowStyle = Vantor::System::kWindowStyleTitled | Vantor::System::kWindowStyleResizable;
/// Where a view's window opens; it takes its content's size.
constexpr Vantor::GLX::Point kViewPosition{80, 80};

/// What the entry function answered, when it is a GUI object; an entry
/// that aborts (over its budget, for one) publishes its error through pool.
Reference<Vantor::GLX::Object, false> RunEntry(Vantor::VM::Context& context, Vantor::File::ResourcePool& pool) {
  const Vantor::VM::Detail::Bindings& registry = context.GetExecutable().GetBindings();
  const Vantor::VM::Detail::Type* object =
      registry.GetTypeByRTTID(Vantor::RunTimeTypeIndex<Vantor::GLX::Object>::value);
  const Vantor::VM::Detail::ScriptFunction* entry =
      Plexa::Engine::FindHandler(context, Vantor::Key32(kViewEntry), object, {});
  if (!entry) return {};
  Vantor::VM::Detail::ValueStack& stack = context.GetStack();
  const unsigned int before = stack.GetSize();
  if (!VantorVMImpl::CallHandler(context, *entry, pool) || stack.GetSize() < before + sizeof(Vantor::Object*)) {
    stack.SetSizeForOverwrite(before);
    return {};
  }
  Vantor::Object* answer = Vantor::VM::Detail::Pop<Vantor::Object*>(stack);
  stack.SetSizeForOverwrite(before);
  Reference<Vantor::Object> held(answer);
  answer->Release();
  if (!answer->IsA<Vantor::GLX::Object>()) return {};
  return Reference<Vantor::GLX::Object, false>(static_cast<Vantor::GLX::Object*>(answer));
}

}  // namespace

/// A view's window: its close button closes the view's window, once.
class ScriptView::ViewWindow final : public Vantor::GLX::Window {
 public:
  ViewWindow(Vantor::System::Window& platform, Vantor::Object& owner, ScriptView& view)
      : Window(platform, owner), mView(&view) {}

  /// The view goes before its window: nothing to close any more.
  void Forget() noexcept { mView = nullptr; }
  void OnClose() override {
    if (ScriptView* view = std::exchange(mView, nullptr)) view->Close();
  }

 private:
  ScriptView* mView;
};

ScriptView::Views ScriptView::OpenAll(VantorVM& vm, Vantor::System::Window& parent) {
  Views views;
  for (unsigned int i = 0; i < vm.GetViews().GetSize(); ++i) {
    Reference<ScriptView> view(new (Vantor::Heap{}) ScriptView(vm, i));
    if (!view->IsOpen()) continue;
    view->Show(parent);
    views.Append(std::move(view));
  }
  return views;
}

ScriptView::ScriptView(VantorVM& vm, unsigned int index) : mVM(&vm), mProgram(&vm.GetContext()) {
  if (!vm.IsA<VantorVMImpl>() || !vm.GetContext().IsValid() || index >= vm.GetViews().GetSize()) return;
  const VantorVM::View& view = vm.GetViews()[index];
  mTitle = view.text;
  Vantor::WString name;
  Vantor::DecodeUTF8(view.narrow.GetView(), name);
  if (name.Empty()) return;
  const Vantor::WString path = Vantor::FileVM::ReachFrom(static_cast<VantorVMImpl&>(vm).GetProgramPath().GetView(),
                                                         name.GetView());
  if (path.Empty()) return;

  VantorVMImpl::Bindings& shared = VantorVMImpl::Bindings::Aquire();
  mShared = Reference<Vantor::Object, false>(&shared);
  mBindings = MakeViewBindings(vm, shared.GetPool()).Get();
  // A compiler of the view's own: a compiler keeps its last executable, whose bindings hold GUI names of the
  // library, and the shared one outlives the library.
  mCompiler = Vantor::VM::Compiler::Create(shared.GetPool()).Get();
  mContext = Vantor::VM::Detail::BuildAndRunImpl(path.GetView(), *mCompiler, *mBindings, *(*mBindings)->GetVoid(),
                                                 *Vantor::Detail::NullInstance<Vantor::IDE::Client>::instance,
                                                 Vantor::VM::kMainThreadBudgets)
                 .Get();
  if (mContext->IsValid()) mContent = RunEntry(*mContext, shared.GetPool());
}

ScriptView::~ScriptView() {
  mWatch = nullptr;
  // The window and its content go before the context that made them, the
  // context and the compiler's executable before their bindings.
  if (mWindow.Get()) mWindow->Forget();
  mWindow = nullptr;
  mPlatform = nullptr;
  mContent = nullptr;
  mContext = nullptr;
  mCompiler = nullptr;
  mBindings = nullptr;
}

void ScriptView::Show(Vantor::System::Window& parent) {
  if (!mContent.Get() || mWindow.Get()) return;
  mPlatform = Vantor::System::Window::Create(kViewWindowStyle, false).Get();
  // It keeps what the parent's window keeps (the GUI library), not the parent: the parent's window holds the
  // editor, which holds this view, and would never go, nor the instance with it.
  Vantor::System::Window::Client& client = parent.GetClient();
  Vantor::Object& owner = client.IsA<Vantor::GLX::Core::Window>()
                              ? static_cast<Vantor::GLX::Core::Window&>(client).GetOwner()
                              : static_cast<Vantor::Object&>(Vantor::Detail::gNullObject);
  mWindow = new (Vantor::Heap{}) ViewWindow(*mPlatform, owner, *this);
  mPlatform->SetTitle(mTitle.GetView());
  // A window manager keeps it above the editor's window.
  mPlatform->Attach(parent);
  mWindow->SetContent(*mContent);
  mWindow->SetDisplayMode(Vantor::System::kWindowNormal);
  mWindow->SetPosition(kViewPosition);
  mWatch = Vantor::Reference<Vantor::Object>(Vantor::System::CreateListener(Vantor::System::kNotifyTick, this, &Watch));
}

void ScriptView::Watch(void* view) {
  ScriptView& self = *static_cast<ScriptView*>(view);
  if (self.mContext->IsValid()) return;
  // The timer holds the listener through this call.
  self.mWatch = nullptr;
  Vantor::VM::Detail::PublishRunError(static_cast<VantorVMImpl::Bindings&>(*self.mShared).GetPool(), *self.mContext);
  self.Close();
}

Vantor::GLX::Window* ScriptView::GetWindow() const noexcept { return mWindow.Get(); }

void ScriptView::Close() {
  if (!mWindow.Get()) return;
  mWindow->Forget();
  // Closed from its own close request, the window still runs in its objects.
  Vantor::System::ReleaseAtNextTick(Vantor::Reference<Vantor::Object>(mWindow.Get()),
                                    Vantor::Reference<Vantor::Object>(mPlatform.Get()));
  mWindow = nullptr;
  mPlatform = nullptr;
}

}  // namespace Kerf::Editor
