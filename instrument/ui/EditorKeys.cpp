#include "framework/core/Dynamic.h"
#include "framework/core/Node.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ShortcutCode.h"
#include "framework/system/KeyCode.h"
#include "instrument/ui/Editor.h"
#include "instrument/ui/EditorHeader.h"
#include "instrument/ui/PresetMenu.h"

#include <cstdint>

// The editor's shortcuts, by their codes (ShortcutCode.h).
//
//   keys              action
//   ----------------  --------------------------------------------------
//   Cmd+N             Reset
//   Cmd+O             Open, asking
//   Cmd+S             Save, in place when it can
//   Cmd+Shift+S       SaveAs plain
//   Alt+Up, Alt+Down  the header's preset menu: previous, next preset
//
// A held key repeats only the preset steps: a repeated file command is
// taken and does nothing, so holding Cmd+S saves once.

namespace Plexa {

using Vantor::GLX::CommandCode;
using Vantor::GLX::kShortcutAlt;
using Vantor::GLX::MakeShortcutCode;
using Vantor::GLX::ShortcutCode;

namespace {

/// The first preset menu among object's descendants, depth first, oldest
/// child first; null when there is none.
PresetMenu* FindPresetMenu(Vantor::GLX::Core::Object& object) {
  Vantor::NodeBranchIterator<Vantor::GLX::Core::Object> walk(object);
  while (Vantor::GLX::Core::Object* node = walk.Next())
    if (node->IsA<PresetMenu>()) return static_cast<PresetMenu*>(node);
  return nullptr;
}

bool IsFileCommand(std::int16_t code) noexcept {
  return code == CommandCode(Vantor::System::kKeyN) || code == CommandCode(Vantor::System::kKeyO) ||
         code == CommandCode(Vantor::System::kKeyS) || code == CommandCode(Vantor::System::kKeyS, true);
}

}  // namespace

bool Editor::OnKeyDown(Vantor::GLX::Msg& msg) {
  PresetMenu* presets = HasHeader() ? FindPresetMenu(*mHeader) : nullptr;
  const std::int16_t code = ShortcutCode(msg);
  if (IsFileCommand(code) && Vantor::Data::Detail::Setter<bool>::Get(msg, Vantor::GLX::Property::kRepeat, false))
    return true;
  switch (code) {
    case CommandCode(Vantor::System::kKeyN):
      Reset();
      return true;
    case CommandCode(Vantor::System::kKeyO):
      Open();
      return true;
    case CommandCode(Vantor::System::kKeyS):
      Save();
      return true;
    case CommandCode(Vantor::System::kKeyS, true):
      SaveAs(kPlain);
      return true;
    case MakeShortcutCode(Vantor::System::kKeyUp, kShortcutAlt):
      if (presets) presets->LoadPrevious();
      return true;
    case MakeShortcutCode(Vantor::System::kKeyDown, kShortcutAlt):
      if (presets) presets->LoadNext();
      return true;
    default:
      return false;
  }
}

}  // namespace Plexa
