#pragma once

#include "framework/core/Array.h"
#include "framework/core/Key.h"

// The shell clipboard: binary data the editor's own copy and paste commands
// exchange inside the process, in one slot of bytes tagged with a key that
// says what kind of data they are. Storing under one key discards what was
// stored under another. It is not the system clipboard, and it lives in the
// shell library, so it needs one. Main thread only.

namespace ORV {

/// Stores a copy of bytes under key.
void SetClipboard(Vantor::Key32 key, Vantor::ArrayViewOfType<const unsigned char> bytes);
/// Makes key current with no bytes and returns the slot's array, for the
/// caller to append its data to.
Vantor::Array<unsigned char>& SetClipboard(Vantor::Key32 key);
/// The bytes stored under key; empty for any other key. Valid until the
/// clipboard is next set.
Vantor::ArrayViewOfType<const unsigned char> GetClipboard(Vantor::Key32 key);

}  // namespace ORV
