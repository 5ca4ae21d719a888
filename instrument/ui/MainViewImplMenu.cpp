#include "framework/core/Dynamic.h"
#include "framework/core/Encoder.h"
#include "framework/core/file/Log.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Restart.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/ide/client/Global.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Files.h"
#include "framework/system/Platform.h"
#include "framework/system/Quit.h"
#include "framework/system/Services.h"
#include "instrument/app/CheckFeature.h"
#include "instrument/app/Folders.h"
#include "instrument/engine/Callback.h"
#include "instrument/ui/MainViewImpl.h"
#include "shell/GlobalSettings.h"
#include "shell/Notifications.h"

#include <string>

// The main menu, built afresh at every opening so that its marks and the
// recorder's items show the state of that moment:
//
//   the editor's File items
//   Player Mode          "Player" feature, framework-host mode
//   ---
//   Enable Profiling     IDE on, then a separator
//   Window Size >        "ScreenCapture", window may be resized
//   Start ScreenCapture  "ScreenCapture", no recorder stored; else
//   Stop / Abort ScreenCapture, then a separator
//   QuickStart Guide     the editor page holds a hint file
//   User Manual          opened by the desktop, or why not said
//   ---
//   Install SoundPack
//   Setup
//   --- Quit             the application only

namespace Plexa {

namespace {

namespace GLX = Vantor::GLX;

constexpr Vantor::Key32 kPlayer{"Player"};

GLX::Object& AddCommand(GLX::Menu& menu, Vantor::WStringView text, const Vantor::FnOfType<void()>& command) {
  GLX::Object& item = menu.AddItem(text, GLX::Text::kClipNone);
  GLX::SetEventHandlerVoid(item, GLX::MsgID::kMouseDown, command);
  return item;
}

void AddOption(GLX::Menu& menu, Vantor::WStringView text, bool checked, const Vantor::FnOfType<void()>& command) {
  GLX::SetEventHandlerVoid(GLX::AddMenuOption(menu, text, checked), GLX::MsgID::kMouseDown, command);
}

/// Opens the product's manual with the desktop's opener; when it cannot,
/// says why on the terminal (through the file log) and on host. The path
/// comes last: the log keeps a message's first 128 bytes.
void OpenUserManual(Vantor::GLX::Object& host, const Engine::Class& engineClass) {
  const Vantor::WString path = GetDocumentationPath(engineClass);
  Vantor::WString text;
  if (path.Empty() || !Vantor::System::Exists(path.GetView()))
    text = Vantor::WString(L"The User Manual is not installed (cmake --install puts it there): ");
  else if (!Vantor::System::Launch(path.GetView()))
    text = Vantor::WString(L"The desktop's opener (xdg-open) did not open the User Manual: ");
  else
    return;
  text.Append(path.GetView());
  Vantor::Debug::Detail::Print(Vantor::File::log, Vantor::Debug::kLogFailure, text);
  ORV::ShowNotification(host, text.GetView());
}

/// "1920 x 1080" for 1920.
Vantor::WString SizeLabel(int width) {
  const std::wstring text = std::to_wstring(width) + L" x " + std::to_wstring(MainViewImpl::HeightOf(width));
  return Vantor::WString(Vantor::WStringView(text.data(), static_cast<unsigned int>(text.size())));
}

}  // namespace

void MainViewImpl::PopulateMainMenu(GLX::Menu& menu) {
  // Held by the items: a choice may close the window the view is in.
  const Vantor::Reference<MainViewImpl> self(*this);
  Vantor::Data::Dynamic fields;
  Vantor::Data::Detail::Setter<Vantor::Key32>::Set(fields, Editor::kContext, Editor::kFileContext);
  Vantor::Data::Detail::Setter<GLX::Object>::Set(fields, GLX::Property::kMenu, menu);
  GLX::Event::Send(*this, *mEditor, Editor::kEditorPopulateMenu, std::move(fields));
  AddPlayerModeItem(menu);
  menu.AddSeparator();
  if (Vantor::IDE::Global::IsEnabled()) {
    AddOption(menu, L"Enable Profiling", mInstance->GetNetwork().ProfilingEnabled(), [self] {
      Nodal::Network& network = self->mInstance->GetNetwork();
      network.EnableProfiling(!network.ProfilingEnabled());
    });
    menu.AddSeparator();
  }
  if (CheckFeature(kScreenCaptureFeature)) AddScreenCaptureItems(menu);
  if (HintFile* guide = Vantor::Data::Detail::Setter<HintFile>::Get(*mEditor, Vantor::Key32()))
    AddCommand(menu, L"QuickStart Guide",
               [self, guide = Vantor::Reference<HintFile>(*guide)] { self->CreateTutorial(*guide, true); });
  AddCommand(menu, L"User Manual", [self] { OpenUserManual(*self->mEditor, self->mModule->GetEngineClass()); });
  menu.AddSeparator();
  AddCommand(menu, L"Install SoundPack", [self] { self->InstallSoundpack(); });
  AddCommand(menu, L"Setup", [self] {
    if (self->mDialogsBuilt) self->mPrefs->Show();
  });
  if (Vantor::System::kApplicationType != Vantor::System::kApplicationStandalone) return;
  menu.AddSeparator();
  AddCommand(menu, L"Quit", [] { Vantor::System::Quit(); });
}

void MainViewImpl::AddPlayerModeItem(GLX::Menu& menu) {
  if (!CheckFeature(kPlayer) || !kIsPlexa) return;
  menu.AddSeparator();
  const Vantor::Reference<Engine::Module> module(*mModule);
  AddOption(menu, L"Player Mode", IsPlayer(), [module] {
    // Every view stores its state as the module encodes; the bytes are not wanted.
    Vantor::Array<unsigned char> scratch;
    Vantor::Data::Encoder encoder(scratch);
    module->Encode(encoder);
    ORV::StoreBoolSetting(GetGlobalSettings(), kPlayerKey, !IsPlayer());
    GLX::Restart({});
  });
}

void MainViewImpl::AddScreenCaptureItems(GLX::Menu& menu) {
  const Vantor::Reference<MainViewImpl> self(*this);
  if (mResizable) {
    GLX::Menu& sizes = menu.AddSubMenu(L"Window Size", GLX::Text::kClipNone);
    for (const int width : kWindowWidths)
      AddCommand(sizes, SizeLabel(width).GetView(), [self, width] { self->SetWindowSize(width); });
  }
  if (ORV::ScreenRecorder* stored = GetScreenRecorder()) {
    const Vantor::Reference<ORV::ScreenRecorder> recorder(*stored);
    AddCommand(menu, L"Stop ScreenCapture", [recorder] { recorder->Stop(false); });
    AddCommand(menu, L"Abort ScreenCapture", [recorder] { recorder->Stop(true); });
  } else {
    AddCommand(menu, L"Start ScreenCapture", [self] { self->StartScreenRecorder(); });
  }
  menu.AddSeparator();
}

}  // namespace Plexa
