/*
 * Follows an X key symbol on its way into the application's key table: GetKeyCharacter turns the
 * symbol into a wide character, and TranslateKey of the app turns that character into a key code
 * and a flag for text. Keys that yield no character are tested apart, as are the modifier flags,
 * which can come from a key symbol or from an X state mask. A failure prints the symbol in
 * hexadecimal, which tells which row broke.
 */
#include "framework/system/linux/KeySymbol.h"

#include "framework/system/tests/AppFixture.h"

#include <X11/X.h>
#include <X11/keysym.h>

namespace Vantor::System::Linux {
namespace {

using KeySymbolTest = AppTest;

TEST_F(KeySymbolTest, KeysReachTheKeyTableAsItsCharacters) {
  struct Case {
    unsigned long keysym;
    KeyCode code;
    bool text;
  };
  // Code and text flag are independent: XK_eacute is text without a key code, XK_Return has a code
  // but is no text, and XK_F13 has neither, though it still needs a character. Several symbols may
  // share one code, as XK_0 to XK_9 on the keypad do with the main row (XK_KP_7 gives kKey7).
  constexpr Case kCases[] = {
      {XK_a, kKeyA, true},
      {XK_A, kKeyA, true},
      {XK_z, kKeyZ, true},
      {XK_0, kKey0, true},
      {XK_KP_7, kKey7, true},
      {XK_space, kKeySpace, true},
      {XK_KP_Add, kKeyPlus, true},
      {XK_minus, kKeyMinus, true},
      {XK_braceleft, kKeyLeftBracket, true},
      {XK_Return, kKeyReturn, false},
      {XK_KP_Enter, kKeyReturn, false},
      {XK_Tab, kKeyTab, false},
      {XK_ISO_Left_Tab, kKeyTab, false},
      {XK_Escape, kKeyEscape, false},
      {XK_BackSpace, kKeyBackspace, false},
      {XK_Delete, kKeyDelete, false},
      {XK_Insert, kKeyHelp, false},
      {XK_Home, kKeyHome, false},
      {XK_End, kKeyEnd, false},
      {XK_Prior, kKeyPageUp, false},
      {XK_Next, kKeyPageDown, false},
      {XK_Up, kKeyUp, false},
      {XK_Down, kKeyDown, false},
      {XK_Left, kKeyLeft, false},
      {XK_Right, kKeyRight, false},
      {XK_F1, kKeyF1, false},
      {XK_F12, kKeyF12, false},
      {XK_F13, kKeyNone, false},
      {XK_eacute, kKeyNone, true},
      {0x010020AC, kKeyNone, true},
  };
  for (const Case& test : kCases) {
    const wchar_t character = GetKeyCharacter(test.keysym);
    // A character of 0 means the symbol has none, so the test ends here rather than translate it.
    ASSERT_NE(character, 0) << std::hex << test.keysym;
    const App::KeyEntry entry = mApp->TranslateKey(character);
    EXPECT_EQ(entry.Get<0>(), test.code) << std::hex << test.keysym;
    EXPECT_EQ(entry.Get<1>(), test.text) << std::hex << test.keysym;
  }
}

TEST_F(KeySymbolTest, KeysWithoutCharacterGiveNone) {
  const unsigned long kKeys[] = {XK_Caps_Lock, XK_Num_Lock, XK_Shift_L, 0x1008FF11ul /* volume down */};
  for (const unsigned long keysym : kKeys) EXPECT_EQ(GetKeyCharacter(keysym), 0) << std::hex << keysym;
}

TEST_F(KeySymbolTest, ModifierKeysAndStatesMapToTheSameFlags) {
  struct Case {
    unsigned long keysym;
    unsigned int state;
    unsigned char flag;
  };
  // Control is Command; Super stands in for Control, AltGr for Option.
  constexpr Case kCases[] = {
      {XK_Shift_L, ShiftMask, 1},     {XK_Shift_R, ShiftMask, 1},         {XK_Super_L, Mod4Mask, 2},
      {XK_Alt_L, Mod1Mask, 4},        {XK_ISO_Level3_Shift, Mod5Mask, 4}, {XK_Control_L, ControlMask, 8},
      {XK_Control_R, ControlMask, 8},
  };
  for (const Case& test : kCases) {
    EXPECT_EQ(GetModifierOfKey(test.keysym), test.flag) << std::hex << test.keysym;
    EXPECT_EQ(GetModifiersOfState(test.state), test.flag) << std::hex << test.keysym;
  }
  EXPECT_EQ(GetModifierOfKey(XK_a), 0);
  // Shift gives 1 and Control 8, together 9; LockMask and Mod2Mask must add nothing.
  EXPECT_EQ(GetModifiersOfState(ShiftMask | ControlMask | LockMask | Mod2Mask), 9) << "the locks are no modifiers";
}

}  // namespace
}  // namespace Vantor::System::Linux
