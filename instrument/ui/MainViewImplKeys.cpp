#include "framework/core/Dynamic.h"
#include "framework/core/Node.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Restart.h"
#include "framework/gui/library/ShortcutCode.h"
#include "framework/gui/widgets/Window.h"
#include "framework/gui/widgets/WindowHelpers.h"
#include "framework/ide/client/Global.h"
#include "framework/system/KeyCode.h"
#include "framework/system/Platform.h"
#include "framework/system/Services.h"
#include "instrument/app/CheckFeature.h"
#include "instrument/ui/EditorHeader.h"
#include "instrument/ui/MainViewImpl.h"
#include "instrument/ui/TransportView.h"
#include "shell/Library.h"

// The shortcuts of every editor window. Unrepeated presses try the first
// table, then the second; repeated presses only the second, so holding a
// key repeats undo but saves once.
//
//   first table         action
//   ------------------  ------------------------------------------------------
//   F1                  hints on or off
//   F8                  the browser pane shown or hidden
//   F9                  Setup shown or hidden
//   F11                 full screen, only where the window may be resized
//   F12                 the editors restarted, while the IDE is on
//   Space, Ctrl+Space   play or stop, restart: the header's transport view
//   Ctrl+F              the content pane, its quick search
//   Ctrl+P              the player view
//   Ctrl+S, Ctrl+Shift+S  Save, SaveAs plain
//
//   second table        action
//   ------------------  ------------------------------------------------------
//   Ctrl+R, Ctrl+W      a recording started or stopped, window size (feature ScreenCapture)
//   Ctrl+Y              redo where the platform code is not 1
//   Ctrl+Z              undo
//   Ctrl+Shift+Z        redo where the platform code is 1
//   Ctrl+Shift+D        the IDE on or off
//   Escape, Shift+Escape  a stored recording stopped (Shift aborts); not taken
//
// Shift makes Escape a code of its own; both are one row, or the abort
// that Shift asks for could never be reached.

namespace Plexa {

using Vantor::GLX::CommandCode;
using Vantor::GLX::kShortcutShift;
using Vantor::GLX::MakeShortcutCode;
using Vantor::GLX::ShortcutCode;

namespace {

namespace GLX = Vantor::GLX;
namespace System = Vantor::System;

/// The platform code whose redo is Cmd+Shift+Z rather than Cmd+Y.
constexpr unsigned char kShiftZPlatform = 1;

constexpr std::int16_t Plain(System::KeyCode key) noexcept { return static_cast<std::int16_t>(key); }
constexpr std::int16_t kShiftEscape = MakeShortcutCode(System::kKeyEscape, kShortcutShift);

/// The first transport view in object's subtree, depth first; null when none.
TransportView* FindTransportView(GLX::Core::Object& object) {
  Vantor::NodeBranchIterator<GLX::Core::Object> walk(object);
  while (GLX::Core::Object* node = walk.Next())
    if (node->IsA<TransportView>()) return static_cast<TransportView*>(node);
  return nullptr;
}

void RestartEditors() { GLX::Restart({}); }

}  // namespace

bool MainViewImpl::PressSpace(Editor& editor, bool command) {
  TransportView* transport = FindTransportView(editor.EnableHeader());
  if (!transport) return false;
  if (command)
    transport->Restart();
  else
    transport->TogglePlay();
  return true;
}

bool MainViewImpl::OnKeyDown(GLX::Msg& msg) {
  const std::int16_t code = ShortcutCode(msg);
  if (!Vantor::Data::Detail::Setter<bool>::Get(msg, GLX::Property::kRepeat, false)) {
    const KeyResult result = OnFirstPress(code);
    if (result != KeyResult::kNotInTable) return result == KeyResult::kHandled;
  }
  return OnAnyPress(code);
}

MainViewImpl::KeyResult MainViewImpl::OnFirstPress(std::int16_t code) {
  switch (code) {
    case Plain(System::kKeyF1):
      OnClickInfo();
      return KeyResult::kHandled;
    case Plain(System::kKeyF8):
      ToggleBrowserPane();
      return KeyResult::kHandled;
    case Plain(System::kKeyF9):
      if (mDialogsBuilt) mPrefs->Toggle();
      return KeyResult::kHandled;
    case Plain(System::kKeyF11):
      if (!mResizable || !GetWindow().IsA<GLX::Window>()) return KeyResult::kNotHandled;
      GLX::ToggleFullScreen(static_cast<GLX::Window&>(GetWindow()));
      mEditor->Update();
      return KeyResult::kHandled;
    case Plain(System::kKeyF12):
      if (Vantor::IDE::Global::IsEnabled()) RestartEditors();
      return KeyResult::kHandled;
    case Plain(System::kKeySpace):
    case CommandCode(System::kKeySpace):
      return PressSpace(*mEditor, code != Plain(System::kKeySpace)) ? KeyResult::kHandled : KeyResult::kNotHandled;
    case CommandCode(System::kKeyF):
      ShowSidePane(*mNimbus);
      mNimbus->GetDatabaseView().StartQuickSearch();
      return KeyResult::kHandled;
    case CommandCode(System::kKeyP):
      TogglePlayerView();
      return KeyResult::kHandled;
    case CommandCode(System::kKeyS):
      mEditor->Save();
      return KeyResult::kHandled;
    case CommandCode(System::kKeyS, true):
      mEditor->SaveAs(Editor::kPlain);
      return KeyResult::kHandled;
    default:
      return KeyResult::kNotInTable;
  }
}

bool MainViewImpl::OnAnyPress(std::int16_t code) {
  switch (code) {
    case CommandCode(System::kKeyR):
      if (CheckFeature(kScreenCaptureFeature)) ToggleScreenRecorder();
      return true;
    case CommandCode(System::kKeyW):
      if (CheckFeature(kScreenCaptureFeature)) ToggleWindowSize();
      return true;
    case CommandCode(System::kKeyY):
      if (System::kPlatform != kShiftZPlatform) mInstance->Redo();
      return true;
    case CommandCode(System::kKeyZ):
      mInstance->Undo();
      return true;
    case CommandCode(System::kKeyZ, true):
      if (System::kPlatform == kShiftZPlatform) mInstance->Redo();
      return true;
    case CommandCode(System::kKeyD, true):
      ORV::global->EnableIDE(!ORV::global->IsIDEEnabled());
      return true;
    case Plain(System::kKeyEscape):
    case kShiftEscape:
      if (ORV::ScreenRecorder* recorder = GetScreenRecorder())
        recorder->Stop((System::GetModifierKeys() & System::kModifierShift) != 0);
      return false;
    default:
      return false;
  }
}

}  // namespace Plexa
