/*
 * Packs a key message into one 16-bit shortcut code, made from the key and its modifier flags.
 */
#include "instrument/ui/ShortcutCode.h"

#include "framework/core/Dynamic.h"
#include "framework/core/Flags.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"

namespace Plexa {

namespace {

/// Shift and Alt of the message's flags, in the code's order.
constexpr unsigned int kShiftAlt = 5;

}  // namespace

std::int16_t ShortcutCode(Vantor::GLX::Msg& msg) {
  const unsigned int key = Vantor::GLX::IsKey(msg, Vantor::GLX::MsgID::kKeyDown);
  const unsigned int flags = Vantor::Data::Detail::Setter<Vantor::Flags<std::uint8_t>>::Get(
                                 msg, Vantor::GLX::Property::kModifiers, Vantor::Flags<std::uint8_t>())
                                 .GetBits();
  // Ctrl is tested on its own and becomes kShortcutCommand, because the mask 5 (binary 101) lets
  // through only bits 0 and 2.
  const unsigned int command = (flags & (1u << kCtrl)) ? kShortcutCommand : 0u;
  return MakeShortcutCode(key, (flags & kShiftAlt) | command);
}

}  // namespace Plexa
