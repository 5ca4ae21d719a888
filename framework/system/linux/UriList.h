#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"

// text/uri-list, the form in which files travel between programs in drags:
// one URI per line, each line ended by CR LF, "#" starting a comment line.
// Files are file URIs, file:///path with the path's UTF-8 bytes
// percent-encoded where they are not plain.

namespace Vantor::System::Linux {

/// The paths of the file URIs of a uri-list, in order. Other URIs, comments
/// and files on other hosts are left out; lines may also end in LF alone.
Array<WString> ParseUriList(CStringView text);

/// The uri-list of paths, one file URI per path.
CString MakeUriList(const Array<WString>& paths);

}  // namespace Vantor::System::Linux
