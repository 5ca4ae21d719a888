#pragma once

#include "framework/core/Array.h"

#include <cstdint>

// The user's trash, as the desktops keep it under the user data folder:
//
//   path                         content
//   ---------------------------  ------------------------------------------------
//   Trash/files/<name>           the trashed file, moved there whole
//   Trash/info/<name>.trashinfo  "[Trash Info]", "Path=" and the file's former
//                                path (UTF-8, percent-encoded but for "/" and
//                                the unreserved characters), "DeletionDate="
//                                and the local time as YYYY-MM-DDThh:mm:ss
//
// <name> is the file's name, numbered ("Loop 01.wav") while either entry
// of that name exists. The info file is written first, so a trashed file
// always says where it came from.

namespace Plexa::Detail {

/// The trash below the user data folder, ending in "/".
Vantor::WString GetTrashFolder();

/// Moves the file at path (absolute) into trash, stamped with seconds since
/// 1970; false, leaving the file and no info behind, when it cannot be
/// moved or another stream holds it locked.
bool MoveToTrash(Vantor::WStringView path, Vantor::WStringView trash, std::int64_t seconds);

/// The info file's text for path trashed at seconds.
Vantor::CString MakeTrashInfo(Vantor::WStringView path, std::int64_t seconds);

}  // namespace Plexa::Detail
