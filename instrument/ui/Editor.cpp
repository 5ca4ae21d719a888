/*
 * Ties a GUI page to an engine module and keeps the page's view state inside the module's property
 * set. Codes from that set drive the page: a change updates it, a reset or decode runs the
 * matching hook, and an encode asks it to write its state. The first window attach triggers the
 * initial decode, and every detach writes the state back. File dialogs and drops both end in
 * Open(path), which offers the path to the page before the module.
 */
#include "instrument/ui/Editor.h"

#include "audio/network/DocumentNetwork.h"
#include "audio/network/Transaction.h"
#include "framework/core/Dynamic.h"
#include "framework/core/file/Path.h"
#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/FileDialogs.h"
#include "instrument/ui/EditorHeader.h"
#include "instrument/ui/EditorPrivate.h"

namespace Plexa {

namespace {

using PropertySet = Vantor::File::PropertySet;

Vantor::GLX::Object& NullObject() noexcept { return *Vantor::Detail::NullInstance<Vantor::GLX::Object>::instance; }

/// The network's reason for the running code; 0 (open, reset, save) outside every scope.
unsigned int CurrentReason() noexcept {
  const std::uint32_t* reason = Nodal::TransactionContext::GetCurrent();
  return reason ? *reason : Nodal::kContextReset;
}

}  // namespace

// The listener is the last member declared, so it connects once the others are set up and is
// destroyed before the module reference is released.
Editor::Editor(Engine::Module& module)
    : mModule(module),
      mHeader(&NullObject()),
      mRegistryListener(module.GetPropertySet(), [this](unsigned int code) { OnRegistryNotification(code); }) {
  EnableClip(true);
  SetAxis(true, false, false, false);
  EnableAutoFit(true, true);
  EnableOnAttachDetachWindow(true);
}

Editor::~Editor() {
  // The header is a child and may outlive the editor in someone's hold.
  if (HasHeader()) static_cast<Header&>(*mHeader).mEditor = nullptr;
}

void Editor::OnReset() {}
void Editor::OnEncode() const {}
bool Editor::OnDecode(unsigned int) { return false; }
void Editor::OnGetSupportedFileTypes(Vantor::Array<Vantor::WString>& types) const {
  types.Append(Vantor::WString(mModule->OnGetFileExtension()));
}
bool Editor::OnOpen(Vantor::WStringView) { return false; }

void Editor::OnRegistryNotification(unsigned int code) {
  switch (code) {
    case PropertySet::kPropertiesChanged:
      Update();
      return;
    case PropertySet::kPropertiesReset: {
      const Vantor::GLX::Core::Context access;
      const Vantor::GLX::AnimationScope still;
      Update();
      OnReset();
      Vantor::GLX::Core::Object::Internal::Refresh(*this);
      return;
    }
    case PropertySet::kPropertiesDecoded: {
      const Vantor::GLX::Core::Context access;
      const unsigned int reason = CurrentReason();
      // Undo and redo show the change; an open or a reset jumps to it.
      const Vantor::GLX::AnimationScope animations(reason == 2 || reason == 3);
      Update();
      // The result is ignored here, whereas Initalise falls back to OnReset when it is false.
      OnDecode(reason);
      return;
    }
    case PropertySet::kPropertiesEncoding: {
      const Vantor::GLX::Core::Context access;
      EncodeUnheard();
      return;
    }
    default:
      return;
  }
}

// Only this page's listener is taken out, so others on the signal still hear the writes. For
// kPropertiesEncoding this runs inside that listener's own callback.
void Editor::EncodeUnheard() {
  Vantor::Signal<unsigned int>& signal = mModule->GetPropertySet();
  signal.Remove(mRegistryListener);
  OnEncode();
  signal.Add(mRegistryListener);
}

void Editor::Initalise(ViewContext context, std::uint8_t flags) {
  if (mInitialised) return;
  // Set before the message and the hooks run, so a nested call returns at once.
  mInitialised = 1;
  Vantor::Data::Dynamic properties;
  Vantor::Data::Detail::Setter<ViewContext>::Set(properties, kContext, context);
  Vantor::Data::Detail::Setter<Vantor::Flags<std::uint8_t>>::Set(properties, kFlags, Vantor::Flags<std::uint8_t>(flags));
  Vantor::GLX::Event::Send(*this, *this, kSetViewContext, std::move(properties));
  {
    const Nodal::TransactionContext reason(kReasonInitialise);
    // The base OnDecode returns false, so a page that overrides neither hook ends in the empty
    // OnReset.
    if (!OnDecode(kReasonInitialise)) OnReset();
  }
  Update();
}

void Editor::OnAttachWindow() {
  Vantor::GLX::Object::OnAttachWindow();
  // Does nothing on a later attach. An owner that wants a context or flags other than 0 must call
  // Initalise before the page reaches a window.
  Initalise(0, 0);
}

void Editor::OnDetachWindow() {
  // Written before the base class handles the detach, while the page is still as the user left it.
  EncodeUnheard();
  Vantor::GLX::Object::OnDetachWindow();
}

Editor::Header& Editor::EnableHeader() {
  // The new pointer is not kept here: the next line reads mHeader, so the Header constructor has
  // to set it.
  if (!HasHeader()) new (Vantor::Heap{}) Header(*this);
  return static_cast<Header&>(*mHeader);
}

bool Editor::HasHeader() const noexcept { return mHeader != &NullObject(); }

Vantor::Array<Vantor::WString> Editor::GetSupportedFileTypes() const {
  Vantor::Array<Vantor::WString> types;
  OnGetSupportedFileTypes(types);
  return types;
}

void Editor::Reset() {
  const Nodal::Transaction transaction(*mModule, Vantor::WStringView(L"Reset", 5));
  mModule->Reset();
}

bool Editor::Open(Vantor::WStringView path) {
  // A page that returns true replaces the module's own loading, but the recent list and focus
  // request below still follow.
  if (!OnOpen(path)) {
    // A message left from an earlier action must not show for this one.
    mModule->GetNetwork().GetNextMessage();
    if (!mModule->Open(path)) return false;
  }
  // A file of another type that OnOpen handled, say a wav, opens without entering the recent list.
  if (Vantor::File::CheckExtension(path, mModule->OnGetFileExtension())) Private::StoreRecent(*mModule, path);
  Vantor::GLX::Event::Emit(*this, kRequestFocus, Vantor::Data::Dynamic());
  return true;
}

void Editor::Open() {
  const Vantor::Array<Vantor::WString> types = GetSupportedFileTypes();
  Vantor::WString folder(Vantor::File::SplitFilename(mModule->GetFileName().GetView()).Get<0>());
  // Reached when the module has no file name yet, or one without a folder part.
  if (folder.Empty()) folder = Private::GetPresetFolder(*mModule);
  const Vantor::WString path = Vantor::GLX::ShowFileDialog(false, MakeTitle(L"Open ").GetView(), types.GetView(),
                                                           folder.GetView());
  if (!path.Empty()) Open(path.GetView());
}

Vantor::WString Editor::MakeTitle(Vantor::WStringView verb) const {
  Vantor::WStringView noun(L"Preset", 6);
  // A page that doesn't answer leaves noun alone, so the verb "Open " gives "Open Preset"; the
  // verb brings its own trailing space.
  const_cast<Editor&>(*this).OnGetProperty2(Vantor::Address::Of<Vantor::WStringView>(kFileTypeDescription), &noun);
  Vantor::WString title(verb);
  title.Append(noun);
  return title;
}

bool Editor::OnMessage(Vantor::GLX::Object&, Vantor::GLX::Msg& msg) {
  const Vantor::Key32 id = msg.GetID();
  if (id == Vantor::GLX::MsgID::kKeyDown) return OnKeyDown(msg);
  // The same lookup as the drop, so hovering accepts just the payloads a drop would try to open.
  if (id == Vantor::GLX::MsgID::kDragOver) return !FindDropped(msg).Empty();
  if (id == Vantor::GLX::MsgID::kDragDrop || id == Vantor::GLX::MsgID::kDropExternal) {
    const Vantor::WString path = FindDropped(msg);
    if (!path.Empty()) Open(path.GetView());
    // Whatever it carried, the drop ends here.
    return true;
  }
  if (id == kEditorPopulateMenu) return Private::PopulateMenu(*this, msg);
  return false;
}

void Editor::OnUpdate() {
  Vantor::GLX::Object::OnUpdate();
  // May run on many passes during one preload; closing the overlay is left to the clock listener
  // that ShowDownloading installs.
  if (Private::IsPreloading(*mModule)) Private::ShowDownloading(*this);
}

}  // namespace Plexa
