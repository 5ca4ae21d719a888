/*
 * Packs a message's key and modifier flags into one signed 16-bit number, moving the command bit
 * between Shift and Alt.
 */
#include "framework/gui/library/ShortcutCode.h"

#include "framework/core/Dynamic.h"
#include "framework/core/Flags.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"

namespace Vantor::GLX {

namespace {

/// Shift and Alt of the message's flags, in the code's order.
constexpr unsigned int kShiftAlt = 5;

}  // namespace

std::int16_t ShortcutCode(Msg& msg) {
  const unsigned int key = IsKey(msg, MsgID::kKeyDown);
  const unsigned int flags =
      Data::Detail::Setter<Flags<std::uint8_t>>::Get(msg, Property::kModifiers, Flags<std::uint8_t>()).GetBits();
  const unsigned int command = (flags & (1u << kCtrl)) ? kShortcutCommand : 0u;
  // Flags 9 (bits 0 and 3) give 1 | 2 = 3, so key 0x41 becomes 0x6041.
  return MakeShortcutCode(key, (flags & kShiftAlt) | command);
}

}  // namespace Vantor::GLX
