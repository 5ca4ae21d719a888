#pragma once

#include "framework/core/Array.h"
#include "framework/system/Geometry.h"

#include <cstdint>

// The desktop's services to the program: the modal file, save and folder
// choosers, the message box, the text clipboard, the screens, opening
// documents and web addresses, and facts about the process. Call them on the
// main thread while the platform library (Library.h) exists.
//
// The dialogs are modal: a call returns when the dialog ends, and the main
// loop goes on meanwhile, so the timer's listeners keep ticking and the
// windows keep drawing. A cancelled dialog answers an empty path.

namespace Vantor {

/// What a web address begins with; Launch opens other texts as paths.
inline constexpr wchar_t kHTTP[] = L"http";

/// True when text begins with prefix, compared case-sensitively; an empty
/// prefix begins every text.
inline bool CompareStart(WStringView text, WStringView prefix) noexcept {
  if (text.GetSize() < prefix.GetSize()) return false;
  for (unsigned int i = 0; i < prefix.GetSize(); ++i)
    if (text[i] != prefix[i]) return false;
  return true;
}

}  // namespace Vantor

namespace Vantor::System {

/// The modifier flags of GetModifierKeys.
enum ModifierKey : unsigned char {
  kModifierShift = 1,
  kModifierControl = 2,
  kModifierAlternate = 4,
  kModifierCommand = 8
};

/// The kinds of ShowMessageBox, as the desktop's alerts know them.
enum MessageBoxKind : unsigned int { kMessageWarning = 0, kMessageInformation = 1, kMessageError = 2 };

// Dialogs.

/// Asks where to save a file of type (an extension without the dot),
/// starting in folder with name filled in. The chosen path ends in ".type":
/// the extension is added when the user left it out, and when a file of that
/// final name exists the user is asked before it is replaced (declining
/// goes back to the chooser).
WString GetSavePath(WStringView title, WStringView type, WStringView folder, WStringView name);

/// GetSavePath's chooser alone: the path comes back as the user typed it,
/// and only a file of that very name was asked about. For callers that
/// repair the name themselves and ask with ConfirmReplace.
WString ChooseSavePath(WStringView title, WStringView type, WStringView folder, WStringView name);

/// Asks whether the existing file at path may be replaced; true only for a yes.
bool ConfirmReplace(WStringView title, WStringView path);

/// Asks for one existing file of one of types (extensions without the dot;
/// none allows every file), starting in folder with name selected.
WString GetOpenPath(WStringView title, ArrayViewOfType<const WString> types, WStringView folder, WStringView name);

/// Asks for one folder, starting in folder; the path ends in "/". Whether new
/// folders may be made in the dialog is a wish some desktops cannot grant.
WString GetFolder(WStringView title, WStringView folder, bool mayCreateFolders);

/// Shows text with one button per label and answers the index of the button
/// pressed. A box that cannot be shown, or is closed without a button,
/// answers defaultButton.
unsigned int ShowMessageBox(unsigned int kind, WStringView text, ArrayViewOfType<const WString> buttons,
                            unsigned int defaultButton);

// Clipboard.

/// Puts text on the clipboard; the program serves it to others until
/// another program puts something there.
void SetClipboard(WStringView text);

/// The clipboard's text; empty when it holds none or text that does not
/// decode.
WString GetClipboard();

// Screens.

/// How many screens there are.
unsigned int GetNumScreen();

/// The frame of a screen as windows are placed: x is its left edge, y its
/// bottom edge measured up from the bottom of the main screen (screen 0).
/// Every value is truncated to an integer. index must be below GetNumScreen.
Rect<int> GetScreen(unsigned int index);

/// The pixels per point drawing uses: the display scale factor (1 or 2)
/// while high-density output is on, else 1. Renderer::Create decides.
unsigned int GetMaxDpiFactor();

// The process and the desktop.

/// The modifier keys held now, as ModifierKey flags.
unsigned char GetModifierKeys();

/// When the input being handled happened, on GetHighResTime's clock: the
/// moment of the key press or click that called, though the program may have
/// read it late; now outside of input.
double GetInputTime();

/// The last command-line argument after the program that is not one of
/// the markers a desktop adds on its own; empty when there is none.
WString GetCommandLine();

/// The argument GetCommandLine picks from arguments, the program first.
WString SelectCommandLine(ArrayViewOfType<const WString> arguments);

/// The machine's identifier, fixed for the process's life.
std::uint64_t GetSystemID();

/// How many processors are online.
unsigned int GetNumProcessor();

/// Opens a web address (a text that begins with kHTTP) in the desktop's
/// browser, or a file or folder path with the program the desktop associates
/// with it. True when the desktop took it.
bool Launch(WStringView target);

/// Suppresses the desktop's report of a crash. Linux desktops show none of
/// their own, so this does nothing.
void DisableCrashReporter();

/// Makes path the process's current folder; a failure is ignored.
void SetCurrentDirectory(WStringView path);

}  // namespace Vantor::System
