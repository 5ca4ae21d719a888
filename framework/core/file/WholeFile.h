#pragma once

#include "framework/core/Array.h"
#include "framework/core/file/InStream.h"

// Whole files in one go. Each holds the file's advisory lock while it works
// (shared for reading, exclusive for writing), so it never meets a writer
// halfway through.

namespace Vantor::File {

/// The content of the file at path; empty when it cannot be opened or
/// locked, or is too large for one array.
Array<unsigned char> Open(WStringView path);

/// Replaces the file at path with bytes. The bytes go to a new file beside
/// it, which is synced and then takes the old file's place, so a failure
/// (a full disk, a missing folder, the file locked by another stream) leaves
/// the old file as it was and returns false. A symbolic link at path is
/// replaced by the new file, not followed.
bool Save(WStringView path, ArrayViewOfType<const unsigned char> bytes);

/// Replaces the file at destination with a copy of the file at source, in
/// the same safe way as Save. False, touching nothing, when the source
/// cannot be opened or destination is the source itself (through any path
/// or link).
bool Copy(WStringView source, WStringView destination);

/// Replaces the file at destination with the remaining bytes of source, in
/// the same safe way as Save. False, touching nothing, when source is not
/// usable, and also when it is a disk stream on the destination file itself.
bool Copy(InStream& source, WStringView destination);

/// A hidden name in path's folder that no other file has ("." name "." 16
/// hex digits "~"): where a new file is built before it takes path's place.
WString MakeNameBeside(WStringView path);

}  // namespace Vantor::File
