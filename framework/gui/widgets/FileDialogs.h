#pragma once

#include "framework/core/Array.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Key.h"
#include "framework/gui/widgets/FilePanel.h"

// The open, save and choose-folder dialogs of the toolkit, over the
// platform's choosers. Extensions are given without the dot, the first one
// being the default; a result is a path, empty when the user cancelled.
// After each chooser the desktop's renderer gets its graphics access back,
// as the chooser ran a modal loop of its own. Main thread only.
//
// The remembering forms keep one place per key in the caller's Dynamic (its
// saved settings, typically), as ObjectOf<Array<unsigned char>> under
// Address::Of of that type and the key:
//
//   bytes       meaning
//   ----------  -----------------------------------------------------------
//   2 per unit  the path's UTF-16 code units, little-endian; a character
//               above U+FFFF takes a surrogate pair
//   (none)      no terminator, no length: the byte count gives the length
//
// The bytes are saved with the caller's settings, so this layout stays.

namespace Vantor::GLX {

/// Asks for a file to open or a place to save one. path suggests both: an
/// existing folder opens the chooser there; otherwise its folder part, or
/// the nearest folder above it that exists (the desktop when it has none),
/// and its name with the first extension put in place. A save that comes
/// back with none of the extensions (in either case) gets the first one;
/// when that names an existing file the user is asked before it is
/// replaced, and a no opens the chooser again.
WString ShowFileDialog(bool save, WStringView title, ArrayViewOfType<const WString> extensions, WStringView path,
                       FilePanel& panel = GetSystemFilePanel());

/// ShowFileDialog starting where the last choice under key was made, unless
/// name carries a folder of its own (the desktop the first time); a choice
/// remembers its folder under key, a cancel changes nothing.
WString ShowFileDialog(Data::Dynamic& places, Key32 key, bool save, WStringView title,
                       ArrayViewOfType<const WString> extensions, WStringView name,
                       FilePanel& panel = GetSystemFilePanel());

/// Asks for a folder, starting at path or the nearest folder above it that
/// exists; the chosen folder ends in "/".
WString ShowFolderDialog(WStringView title, WStringView path, FilePanel& panel = GetSystemFilePanel());

/// ShowFolderDialog starting at the folder last chosen under key, whatever
/// path says (path the first time); a choice is remembered under key.
WString ShowFolderDialog(Data::Dynamic& places, Key32 key, WStringView title, WStringView path,
                         FilePanel& panel = GetSystemFilePanel());

}  // namespace Vantor::GLX
