/*
 * Builds key-down messages with a chosen key and modifier bits and checks the 16-bit code that
 * ShortcutCode derives from them, along with the codes CommandCode makes without a message.
 */
#include "framework/core/Dynamic.h"
#include "framework/core/Flags.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ShortcutCode.h"
#include "framework/system/KeyCode.h"

#include <gtest/gtest.h>

#include <cstdint>

// The shortcut code of a key-down: the command modifier arrives as message
// bit 3 (Control on this platform), Super as bit 1 and is no part of it.

namespace Vantor::GLX::Testing {
namespace {

constexpr std::uint8_t kShift = 1;
constexpr std::uint8_t kSuper = 2;
constexpr std::uint8_t kAlt = 4;
constexpr std::uint8_t kControl = 8;

std::int16_t CodeOf(Vantor::System::KeyCode key, std::uint8_t modifiers) {
  GLX::Event msg(GLX::MsgID::kKeyDown);
  Vantor::Data::Detail::Setter<Vantor::System::KeyCode>::Set(msg, GLX::Property::kKeycode, key);
  Vantor::Data::Detail::Setter<Vantor::Flags<std::uint8_t>>::Set(msg, GLX::Property::kModifiers,
                                                                 Vantor::Flags<std::uint8_t>(modifiers));
  return ShortcutCode(msg);
}

TEST(ShortcutCode, EachModifierOfSTakesItsBitAndSuperNone) {
  struct Case {
    const char* keys;
    std::uint8_t modifiers;
    // Unsigned so that values from 0x8000 up can be written in the table; the comparison casts
    // them to the signed type that CodeOf returns.
    std::uint16_t code;
  };
  // The key fills the low part, 0x3E for S, and modifiers add 0x2000 for Shift, 0x4000 for Control
  // and 0x8000 for Alt. Control with Shift gives 0x4000 + 0x2000 + 0x3E = 0x603E.
  const Case cases[] = {
      {"S", 0, 0x003E},
      {"Ctrl+S", kControl, 0x403E},
      {"Ctrl+Shift+S", kControl | kShift, 0x603E},
      {"Shift+S", kShift, 0x203E},
      {"Alt+S", kAlt, 0x803E},
      {"Ctrl+Alt+Shift+S", kControl | kAlt | kShift, 0xE03E},
      {"Super+S", kSuper, 0x003E},
      {"Ctrl+Super+S", kControl | kSuper, 0x403E},
  };
  for (const Case& entry : cases)
    EXPECT_EQ(CodeOf(Vantor::System::kKeyS, entry.modifiers), static_cast<std::int16_t>(entry.code)) << entry.keys;
}

TEST(ShortcutCode, AltCodesAreNegativeAndAMessageWithoutFieldsIsZero) {
  // Alt's bit is the sign bit of the 16-bit result: 0x803E reads as -32706.
  EXPECT_LT(CodeOf(Vantor::System::kKeyS, kAlt), 0);
  GLX::Event bare(GLX::MsgID::kKeyDown);
  EXPECT_EQ(ShortcutCode(bare), 0);
  // Passing true adds the Shift bit, 0x4000 + 0x2000 + 0x45; leaving the argument out gives the
  // command bit alone.
  EXPECT_EQ(CommandCode(Vantor::System::kKeyZ, true), 0x6045);
  EXPECT_EQ(CommandCode(Vantor::System::kKeySpace), 0x4010);
}

}  // namespace
}  // namespace Vantor::GLX::Testing
