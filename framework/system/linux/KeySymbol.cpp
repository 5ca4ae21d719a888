#include "framework/system/linux/KeySymbol.h"

#include <X11/X.h>
#include <X11/keysym.h>

namespace Vantor::System::Linux {

namespace {

constexpr wchar_t kUpArrow = 0xF700;
constexpr wchar_t kDownArrow = 0xF701;
constexpr wchar_t kLeftArrow = 0xF702;
constexpr wchar_t kRightArrow = 0xF703;
constexpr wchar_t kFunction1 = 0xF704;
constexpr wchar_t kForwardDelete = 0xF728;
constexpr wchar_t kHome = 0xF729;
constexpr wchar_t kEnd = 0xF72B;
constexpr wchar_t kPageUp = 0xF72C;
constexpr wchar_t kPageDown = 0xF72D;
/// The Mac's Help key sits where PC keyboards have Insert.
constexpr wchar_t kHelp = 0xF746;

struct KeyEntry {
  unsigned long keysym;
  wchar_t character;
};

// clang-format off
constexpr KeyEntry kSpecialKeys[] = {
    {XK_BackSpace, 127}, {XK_Tab, 9}, {XK_ISO_Left_Tab, 25}, {XK_Return, 13}, {XK_KP_Enter, 3},
    {XK_Escape, 27}, {XK_Delete, kForwardDelete}, {XK_KP_Delete, kForwardDelete},
    {XK_Up, kUpArrow}, {XK_Down, kDownArrow}, {XK_Left, kLeftArrow}, {XK_Right, kRightArrow},
    {XK_KP_Up, kUpArrow}, {XK_KP_Down, kDownArrow}, {XK_KP_Left, kLeftArrow}, {XK_KP_Right, kRightArrow},
    {XK_Home, kHome}, {XK_End, kEnd}, {XK_Prior, kPageUp}, {XK_Next, kPageDown},
    {XK_KP_Home, kHome}, {XK_KP_End, kEnd}, {XK_KP_Prior, kPageUp}, {XK_KP_Next, kPageDown},
    {XK_Insert, kHelp}, {XK_KP_Insert, kHelp}, {XK_Help, kHelp},
    {XK_KP_Space, L' '}, {XK_KP_Tab, 9}, {XK_KP_Add, L'+'}, {XK_KP_Subtract, L'-'},
    {XK_KP_Multiply, L'*'}, {XK_KP_Divide, L'/'}, {XK_KP_Equal, L'='}, {XK_KP_Decimal, L'.'},
    {XK_KP_Separator, L','},
};
// clang-format on

}  // namespace

wchar_t GetKeyCharacter(unsigned long keysym) noexcept {
  // Latin-1 symbols are their own characters; newer symbols carry the code
  // point above 0x01000000.
  if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) return static_cast<wchar_t>(keysym);
  if (keysym >= 0x01000100 && keysym <= 0x0110FFFF) return static_cast<wchar_t>(keysym - 0x01000000);
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return static_cast<wchar_t>(L'0' + (keysym - XK_KP_0));
  // F1 to F35 in a row, as on the Mac.
  if (keysym >= XK_F1 && keysym <= XK_F35) return static_cast<wchar_t>(kFunction1 + (keysym - XK_F1));
  for (const KeyEntry& entry : kSpecialKeys)
    if (entry.keysym == keysym) return entry.character;
  return 0;
}

unsigned char GetModifierOfKey(unsigned long keysym) noexcept {
  switch (keysym) {
    case XK_Shift_L:
    case XK_Shift_R:
      return 1;
    case XK_Super_L:
    case XK_Super_R:
      return 2;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
    case XK_ISO_Level3_Shift:
      return 4;
    case XK_Control_L:
    case XK_Control_R:
      return 8;
    default:
      return 0;
  }
}

unsigned char GetModifiersOfState(unsigned int state) noexcept {
  unsigned char flags = 0;
  if (state & ShiftMask) flags |= 1;
  if (state & Mod4Mask) flags |= 2;
  // Mod5 is where AltGr usually lives, the key that plays Option's part.
  if (state & (Mod1Mask | Mod5Mask)) flags |= 4;
  if (state & ControlMask) flags |= 8;
  return flags;
}

}  // namespace Vantor::System::Linux
