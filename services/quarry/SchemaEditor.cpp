#include "framework/core/NullInstance.h"
#include "framework/core/WeakReference.h"
#include "framework/core/file/ErrorHandler.h"
#include "framework/core/file/Format.h"
#include "framework/core/file/WholeFile.h"
#include "framework/core/file/XML.h"
#include "framework/gui/library/LayoutData.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/StyleSheet.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/FileDialogs.h"
#include "framework/gui/widgets/Window.h"
#include "framework/ide/Console.h"
#include "framework/ide/PropertyEditor.h"
#include "framework/system/Library.h"
#include "framework/system/Listener.h"
#include "framework/system/ReleaseAtTick.h"
#include "framework/system/Window.h"
#include "services/quarry/Database.h"
#include "services/quarry/DatabaseViewImpl.h"

#include <utility>

// The schema editor: a window of its own over an XML copy of the database's
// schema, edited in place by the IDE's property editor. Nothing reaches the
// database but through "Apply". Every style comes from the IDE's sheet:
//
//   object           style key
//   ---------------  ------------------------------------------------
//   each button      0xAA5A4961 ("Button")
//   the View         0xAE20E755 ("Dialog")
//   toolbar          0x01D218AE ("header"), a child of the View's style
//   property editor  0x7C94B233 ("body"), a child of the View's style

namespace Quarry {

namespace {

namespace GLX = Vantor::GLX;
using Vantor::Data::Detail::Setter;

constexpr Vantor::Key32 kButtonStyle{0xAA5A4961u};
constexpr Vantor::Key32 kViewStyle{0xAE20E755u};
constexpr Vantor::Key32 kToolbarStyle{0x01D218AEu};
constexpr Vantor::Key32 kEditorStyle{0x7C94B233u};
constexpr unsigned int kWindowStyle = Vantor::System::kWindowStyleTitled | Vantor::System::kWindowStyleMinimisable |
                                      Vantor::System::kWindowStyleResizable;
constexpr GLX::Rect kWindowRect{32, 32, 384, 768};

/// The one file type of the dialogs.
Vantor::Array<Vantor::WString> XmlTypes() {
  Vantor::Array<Vantor::WString> types;
  types.Append(Vantor::WString(L"xml"));
  return types;
}

GLX::Style& NullStyle() { return *Vantor::Detail::NullInstance<GLX::Style>::instance; }

/// Takes the schema window out of view's bag; it closes at the next tick.
void CloseSchemaWindow(DatabaseViewImpl& view) {
  Vantor::Reference<Vantor::Object> platform(Setter<Vantor::System::Window>::Get(view, Vantor::Key32()));
  Vantor::Reference<Vantor::Object> window(Setter<GLX::Window>::Get(view, Vantor::Key32()));
  if (!platform.Get() && !window.Get()) return;
  view.OnRemoveObject(Setter<GLX::Window>::AddressOf(Vantor::Key32()));
  view.OnRemoveObject(Setter<Vantor::System::Window>::AddressOf(Vantor::Key32()));
  // Not inside the close request or button press that closes them, which
  // still run in their objects; the toolkit window goes before the platform
  // window it draws on.
  Vantor::System::ReleaseAtNextTick(std::move(window), std::move(platform));
}

/// The schema window's content: the toolbar over the property editor.
class View final : public GLX::Object {
 public:
  explicit View(DatabaseViewImpl& owner)
      : mOwner(&owner), mEditor(&Vantor::IDE::Detail::PropertyEditor::Create(true, true)) {
    Vantor::Reference<GLX::StyleSheet> sheet = Vantor::IDE::Detail::AquireStylesheet();
    Setter<GLX::StyleSheet>::Set(*this, Vantor::Key32(), *sheet);
    for (auto [button, text] : {std::pair{&mImport, L"Import"}, {&mExport, L"Export"}, {&mApply, L"Apply"}}) {
      button->SetStyle(sheet->QueryChildByID(kButtonStyle, NullStyle()));
      GLX::SetTextClip(*button, GLX::Text::Clip(0), Vantor::Key32());
      GLX::SetText(*button, Vantor::WString(text), Vantor::Key32());
    }
    GLX::Style& style = sheet->QueryChildByID(kViewStyle, NullStyle());
    SetStyle(style);
    mToolbar.SetStyle(style.QueryChildByID(kToolbarStyle, NullStyle()));
    mEditor->SetStyle(style.QueryChildByID(kEditorStyle, NullStyle()));
    SetFlow(GLX::kFlowY);
    GLX::SetFlag(*this, GLX::kResizeX, true);
    GLX::SetFlag(*this, GLX::kResizeY, true);

    mToolbar.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
    mToolbar.SetParent(*this);
    for (GLX::Button* button : {&mImport, &mExport}) {
      button->SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationCenter);
      button->SetParent(mToolbar);
    }
    mApply.SetAlignment(GLX::kPositioningFloat, GLX::kOrientationFar, GLX::kOrientationCenter);
    mApply.SetParent(mToolbar);
    mEditor->SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
    mEditor->SetParent(*this);

    Vantor::File::Copy(Vantor::File::kXML, owner.GetDatabase().GetSchema(), mSchema);
    mEditor->SetData(Vantor::IDE::Detail::PropertyEditor::kXML, mSchema);
  }
  ~View() override {
    // The buttons sit in the toolbar: each leaves its parent before any ends.
    for (GLX::Object* part : {static_cast<GLX::Object*>(&mApply), static_cast<GLX::Object*>(&mExport),
                              static_cast<GLX::Object*>(&mImport), &mToolbar, static_cast<GLX::Object*>(mEditor.Get())})
      part->Detach();
  }

  bool OnMessage(GLX::Object& source, GLX::Msg& msg) override {
    const Vantor::Key32 id = msg.GetID();
    if (id == GLX::MsgID::kClose) {
      if (DatabaseViewImpl* owner = GetOwner()) CloseSchemaWindow(*owner);
      return true;
    }
    if (id != GLX::MsgID::kMouseDown) return false;
    if (&source == &mImport) return Import(), true;
    if (&source == &mExport) return Export(), true;
    if (&source == &mApply) return Apply(), true;
    return false;
  }

  Vantor::Data::Dynamic& GetSchema() noexcept { return mSchema; }
  Vantor::IDE::Detail::PropertyEditor& GetEditor() const noexcept { return *mEditor; }
  GLX::Button& GetButton(unsigned int index) noexcept { return index == 0 ? mImport : index == 1 ? mExport : mApply; }

 private:
  DatabaseViewImpl* GetOwner() const {
    GLX::Core::Object* target = mOwner.Get();
    return target && target->IsA<DatabaseViewImpl>() ? static_cast<DatabaseViewImpl*>(target) : nullptr;
  }

  void Import() {
    const Vantor::WString path = GLX::ShowFileDialog(false, L"Import XML", XmlTypes().GetView(), Vantor::WStringView());
    if (path.Empty()) return;
    const Vantor::Array<unsigned char> bytes = Vantor::File::Open(path.GetView());
    Vantor::File::kXML.OnReset(mSchema);
    Vantor::File::kXML.OnUnpack(bytes.GetView(), mSchema, Vantor::File::ErrorHandler());
    // The editor's tree still holds the old nodes.
    mEditor->SetData(Vantor::IDE::Detail::PropertyEditor::kXML, mSchema);
  }

  void Export() {
    const Vantor::WString path = GLX::ShowFileDialog(true, L"Export XML", XmlTypes().GetView(), Vantor::WStringView());
    if (path.Empty()) return;
    Vantor::Array<unsigned char> bytes;
    Vantor::File::kXML.OnPack(mSchema, bytes);
    Vantor::File::Save(path.GetView(), bytes.GetView());
  }

  void Apply() {
    DatabaseViewImpl* owner = GetOwner();
    if (!owner) return;
    // Held: closing lets the window, and this object with it, go.
    const Vantor::Reference<DatabaseViewImpl> view(*owner);
    view->GetDatabase().SetSchema(mSchema);
    CloseSchemaWindow(*view);
  }

  Vantor::Detail::WeakReference<GLX::Core::Object> mOwner;
  Vantor::Data::Dynamic mSchema;
  GLX::Object mToolbar;
  GLX::Button mImport;
  GLX::Button mExport;
  GLX::Button mApply;
  Vantor::Reference<Vantor::IDE::Detail::PropertyEditor> mEditor;
};

}  // namespace

void DatabaseViewImpl::EditSchema(DatabaseViewImpl& view) {
  // The window being replaced goes first, and in its own order: its toolkit
  // window draws on its platform window until it ends.
  CloseSchemaWindow(view);
  Vantor::Reference<Vantor::System::Window> platform = Vantor::System::Window::Create(kWindowStyle, true);
  platform->SetTitle(L"Edit Schema");
  Setter<Vantor::System::Window>::Set(view, Vantor::Key32(), *platform);
  Vantor::Object& owner = view.GetWindow().GetOwner();
  Vantor::Reference<GLX::Window> window(*new (Vantor::Heap{}) GLX::Window(*platform, owner));
  Setter<GLX::Window>::Set(view, Vantor::Key32(), *window);
  Vantor::Reference<View> content(*new (Vantor::Heap{}) View(view));
  window->SetContent(*content);
  window->SetRect(kWindowRect);
  window->SetDisplayMode(Vantor::System::kWindowNormal);
}

}  // namespace Quarry
