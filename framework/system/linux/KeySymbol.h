#pragma once

namespace Vantor::System::Linux {

/// The character the key table knows a key by, for an X key symbol: text
/// keys give their character, the others the private-use codes the table
/// lists (0xF700 up arrow, 0xF704 F1...), keypad keys the character on
/// their cap. 0 for keys without one (Caps Lock, media keys).
wchar_t GetKeyCharacter(unsigned long keysym) noexcept;

/// The modifier flag (1 Shift, 2 Control, 4 Alternate, 8 Command) that a
/// modifier key's symbol stands for, 0 for other keys. Command is the
/// Control key, as Linux programs take their shortcuts with it; the Super
/// key stands in for the Control flag.
unsigned char GetModifierOfKey(unsigned long keysym) noexcept;

/// The modifier flags held according to an X event's state field.
unsigned char GetModifiersOfState(unsigned int state) noexcept;

}  // namespace Vantor::System::Linux
