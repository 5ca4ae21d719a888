#pragma once

#include "framework/core/Key.h"
#include "framework/gui/library/Object.h"
#include "instrument/ui/HintFile.h"

// A GLX object carries a hint through its ID, which names the hint's block,
// and a reference to the hint file in its property bag. The ID is the
// object's ordinary ID: the quick-start guide finds its targets by it, and
// clearing it removes the hint.

namespace Plexa {

/// Gives object the hint id of file, replacing any hint file it held; returns object.
Vantor::GLX::Object& SetHint(Vantor::GLX::Object& object, const HintFile& file, Vantor::Key32 id);

/// The hint file object holds; the one without entries when it holds none.
HintFile& GetHintFile(Vantor::GLX::Object& object);

/// The entry of object's hint; null when it holds no hint file or its ID is not in it.
const HintFile::Entry* GetHint(Vantor::GLX::Object& object);

/// The hint ID of the undo button (redo false) or the redo button of this platform.
Vantor::Key32 GetUndoHintID(bool redo) noexcept;

namespace Detail {

/// The undo and redo hints of each platform, Windows first.
inline constexpr Vantor::Key32 kUndoHintIDs[4] = {Vantor::Key32("UndoWin"), Vantor::Key32("RedoWin"),
                                                  Vantor::Key32("UndoOSX"), Vantor::Key32("RedoOSX")};

/// How long a hint box takes to fade in or out, in seconds.
inline constexpr float kHintFadeSeconds = 0.5f;

/// Refills box with the title and lines of hint, in a vertical flow styled
/// by the children "Title" and "Content" of the box's style, and fades it
/// from what it shows now (transparent while detached) to opacity. Returns box.
Vantor::GLX::Object& MakeHint(Vantor::GLX::Object& box, const HintFile::Entry& hint, float opacity);

}  // namespace Detail

}  // namespace Plexa
