#include "framework/core/Dynamic.h"
#include "framework/core/Flags.h"
#include "framework/core/Node.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/system/KeyCode.h"
#include "instrument/ui/Editor.h"
#include "instrument/ui/EditorHeader.h"
#include "instrument/ui/PresetMenu.h"

#include <cstdint>

// The editor's shortcuts. A combination is 8192 x m + the key code, compared
// as 16 bits, where m adds 1 for Shift, 2 for the command modifier (message
// bit 3: Cmd on macOS, Control here) and 4 for Alt; the other bit (Super
// here) is ignored.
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

namespace {

using Vantor::System::KeyCode;

constexpr std::uint8_t kShiftBit = 1;
constexpr std::uint8_t kCommandBit = 8;
constexpr std::uint8_t kAltBit = 4;

constexpr std::uint16_t Combination(unsigned int modifiers, KeyCode key) noexcept {
  return static_cast<std::uint16_t>(8192u * modifiers + key);
}

enum Modifier : unsigned int { kShift = 1, kCommand = 2, kAlt = 4 };

unsigned int ModifierValue(std::uint8_t bits) noexcept {
  return ((bits & kShiftBit) ? kShift : 0u) | ((bits & kCommandBit) ? kCommand : 0u) | ((bits & kAltBit) ? kAlt : 0u);
}

/// The first preset menu among object's descendants, depth first, oldest
/// child first; null when there is none.
PresetMenu* FindPresetMenu(Vantor::GLX::Core::Object& object) {
  Vantor::NodeBranchIterator<Vantor::GLX::Core::Object> walk(object);
  while (Vantor::GLX::Core::Object* node = walk.Next())
    if (node->IsA<PresetMenu>()) return static_cast<PresetMenu*>(node);
  return nullptr;
}

bool IsFileCommand(std::uint16_t combination) noexcept {
  return combination == Combination(kCommand, Vantor::System::kKeyN) ||
         combination == Combination(kCommand, Vantor::System::kKeyO) ||
         combination == Combination(kCommand, Vantor::System::kKeyS) ||
         combination == Combination(kCommand | kShift, Vantor::System::kKeyS);
}

}  // namespace

bool Editor::OnKeyDown(Vantor::GLX::Msg& msg) {
  const KeyCode key = Vantor::GLX::IsKey(msg, Vantor::GLX::MsgID::kKeyDown);
  const auto modifiers = Vantor::Data::Detail::Setter<Vantor::Flags<std::uint8_t>>::Get(
      msg, Vantor::GLX::Property::kModifiers, Vantor::Flags<std::uint8_t>());
  PresetMenu* presets = HasHeader() ? FindPresetMenu(*mHeader) : nullptr;
  const std::uint16_t combination = Combination(ModifierValue(modifiers.GetBits()), key);
  if (IsFileCommand(combination) && Vantor::Data::Detail::Setter<bool>::Get(msg, Vantor::GLX::Property::kRepeat, false))
    return true;
  switch (combination) {
    case Combination(kCommand, Vantor::System::kKeyN):
      Reset();
      return true;
    case Combination(kCommand, Vantor::System::kKeyO):
      Open();
      return true;
    case Combination(kCommand, Vantor::System::kKeyS):
      Save();
      return true;
    case Combination(kCommand | kShift, Vantor::System::kKeyS):
      SaveAs(kPlain);
      return true;
    case Combination(kAlt, Vantor::System::kKeyUp):
      if (presets) presets->LoadPrevious();
      return true;
    case Combination(kAlt, Vantor::System::kKeyDown):
      if (presets) presets->LoadNext();
      return true;
    default:
      return false;
  }
}

}  // namespace Plexa
