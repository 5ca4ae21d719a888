#pragma once

#include <cstdint>

// A key-down as one 16-bit number for the shortcut tables:
//
//   bits    meaning
//   0-12    the key code (Vantor::System::KeyCode)
//   13      Shift
//   14      the command modifier (message bit kCtrl: Control here, Cmd on macOS)
//   15      Alt
//
// Shift and Alt count only together with the command modifier or alone;
// the remaining modifier bit (Super here) is not part of the code. Codes
// compare as signed numbers, so Alt combinations are negative.

namespace Vantor::GLX {

class Msg;

/// The bit of the messages' modifier flags that is the command modifier.
inline constexpr unsigned int kCtrl = 3;

/// The code of a key-down message; its missing fields read as 0.
std::int16_t ShortcutCode(Msg& msg);

/// The code's modifier steps.
enum ShortcutModifier : unsigned int { kShortcutShift = 1, kShortcutCommand = 2, kShortcutAlt = 4 };

/// The code of key with modifiers (ShortcutModifier steps added).
constexpr std::int16_t MakeShortcutCode(unsigned int key, unsigned int modifiers = 0) noexcept {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(key | modifiers * 0x2000u));
}

/// The code of key with the command modifier, and Shift when asked.
constexpr std::int16_t CommandCode(unsigned int key, bool shift = false) noexcept {
  return MakeShortcutCode(key, kShortcutCommand | (shift ? kShortcutShift : 0u));
}

}  // namespace Vantor::GLX
