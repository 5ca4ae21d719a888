#include "audio/dsp/SampleDisplayMessages.h"
#include "framework/core/Dynamic.h"
#include "framework/core/file/Path.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/widgets/PopupBehaviour.h"
#include "framework/gui/widgets/Window.h"
#include "instrument/app/SoundPack.h"
#include "instrument/ui/AuditionBar.h"
#include "instrument/ui/FileBrowserPrivate.h"
#include "instrument/ui/MainViewImpl.h"
#include "shell/Notifications.h"

// Every message that bubbles up to the main view, tried in this order:
//
//   message                       from                 action
//   ----------------------------  -------------------  -----------------------------------------
//   MouseDown                     pane browser button  the browser pane shown or hidden
//   KeyDown                       any                  the shortcuts (MainViewImplKeys.cpp)
//   DragOver of paths             any                  accepted when one is a sound pack
//   DragDrop                      any                  each sound pack installed; always taken
//   MenuOpen                      main-menu button     the main menu filled
//   MissingPathMsg                sample display       the missing-samples dialog asks for it
//   RequestAutoFit                any                  swallowed where the window may be resized
//   locate request                sample display name  the file browser at the path
//   Notification                  any                  shown on the editor
//   OpenFileEvent                 audition bar         the editor opens the path
//
// What none of them takes goes to the split, then on up.

namespace Plexa {

namespace {

namespace GLX = Vantor::GLX;
using PathSetter = Vantor::Data::Detail::Setter<Vantor::WString>;

bool HoldsSoundPack(const Vantor::Array<Vantor::WString>& paths) {
  for (const Vantor::WString& path : paths)
    if (Vantor::File::CheckExtension(path.GetView(), kSndPak)) return true;
  return false;
}

}  // namespace

bool MainViewImpl::AcceptsSoundPacks(GLX::Msg& msg) {
  const Vantor::Array<Vantor::WString>* paths = FileBrowser::Private::DraggedPaths(msg);
  return paths && HoldsSoundPack(*paths);
}

void MainViewImpl::InstallDroppedSoundPacks(GLX::Msg& msg) {
  const Vantor::Array<Vantor::WString>* dropped = FileBrowser::Private::DraggedPaths(msg);
  if (!dropped) return;
  // A copy: showing the browser may end the drag that owns the list.
  const Vantor::Array<Vantor::WString> paths = *dropped;
  for (const Vantor::WString& path : paths)
    if (mFileBrowser->OpenSoundPack(path.GetView())) ShowSidePane(*mFileBrowser);
}

bool MainViewImpl::OnMessage(GLX::Object& source, GLX::Msg& msg) {
  if (OnCommandMessage(source, msg)) return true;
  return MainView::OnMessage(source, msg);
}

bool MainViewImpl::OnCommandMessage(GLX::Object& source, GLX::Msg& msg) {
  const Vantor::Key32 id = msg.GetID();
  if (id == GLX::MsgID::kMouseDown) {
    if (&source != &mPaneBrowserButton) return false;
    ToggleBrowserPane();
    return true;
  }
  if (id == GLX::MsgID::kKeyDown) return OnKeyDown(msg);
  if (id == GLX::MsgID::kDragOver) return AcceptsSoundPacks(msg);
  if (id == GLX::MsgID::kDragDrop) {
    InstallDroppedSoundPacks(msg);
    return true;
  }
  if (&source == &mMainMenu) {
    if (GLX::Menu* menu = GLX::GetPopupMenu(msg)) {
      PopulateMainMenu(*menu);
      return true;
    }
  }
  if (id == DSP::MissingPathMsg::kID) {
    MissingSamplesDialog::ResolveFile(PathSetter::Get(msg, DSP::Property::kPath, {}));
    return true;
  }
  if (id == GLX::MsgID::kRequestAutoFit) return mResizable;
  if (id == DSP::kLocateEvent) {
    const Vantor::WString path = PathSetter::Get(msg, DSP::Property::kPath, {});
    if (path.Empty()) return true;
    ShowSidePane(*mFileBrowser);
    mFileBrowser->Open(path.GetView(), false);
    return true;
  }
  if (id == ORV::kNotification) {
    ORV::ShowNotification(*mEditor, PathSetter::Get(msg, Vantor::Key32(), {}).GetView());
    return true;
  }
  if (id == kOpenFileEvent) {
    mEditor->Open(PathSetter::Get(msg, kPathProperty, {}).GetView());
    return true;
  }
  return false;
}

}  // namespace Plexa
