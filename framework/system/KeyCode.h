#pragma once

namespace Vantor::System {

/// The keys the framework tells apart, as the window layer reports them. 42
/// is not used.
// clang-format off
enum KeyCode : unsigned char {
  kKeyNone = 0,
  kKeyF1 = 1, kKeyF2, kKeyF3, kKeyF4, kKeyF5, kKeyF6, kKeyF7, kKeyF8, kKeyF9, kKeyF10, kKeyF11, kKeyF12,
  kKeyTab = 13,
  kKeyReturn = 14,
  kKeyEscape = 15,
  kKeySpace = 16,
  kKeyBackspace = 17,
  kKeyHelp = 18,
  kKeyDelete = 19,
  kKeyHome = 20,
  kKeyEnd = 21,
  kKeyPageUp = 22,
  kKeyPageDown = 23,
  kKeyUp = 24, kKeyDown, kKeyLeft, kKeyRight,
  kKeySlash = 28,
  kKeyAsterisk = 29,
  kKeyMinus = 30,
  kKeyPlus = 31,
  kKey0 = 32, kKey1, kKey2, kKey3, kKey4, kKey5, kKey6, kKey7, kKey8, kKey9,
  kKeyEquals = 43,
  kKeyA = 44, kKeyB, kKeyC, kKeyD, kKeyE, kKeyF, kKeyG, kKeyH, kKeyI, kKeyJ, kKeyK, kKeyL, kKeyM,
  kKeyN, kKeyO, kKeyP, kKeyQ, kKeyR, kKeyS, kKeyT, kKeyU, kKeyV, kKeyW, kKeyX, kKeyY, kKeyZ,
  kKeyLeftBracket = 70,
  kKeyRightBracket = 71,
  kKeyCount = 72
};
// clang-format on

}  // namespace Vantor::System
