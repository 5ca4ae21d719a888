#pragma once

#include "framework/core/Array.h"
#include "framework/core/Tuple.h"

// Taking path text apart and building it. Paths are wide strings with "/" as
// the only separator (a backslash is an ordinary character except to
// CorrectStroke); a folder path ends with "/". Views returned point into the
// argument; strings returned are new, on the standard allocator. Extensions
// are passed and returned without their dot. Nothing here touches the disk.

namespace Vantor::File {

/// path with "/" appended unless it ends with one; an empty path stays empty.
WString CorrectDirectory(WStringView path);

/// path without any of its trailing "/".
WStringView RemoveStroke(WStringView path);

/// path with every backslash turned into "/".
WString CorrectStroke(WStringView path);

/// relative resolved against base (a folder ending in "/" or a file path,
/// whose name then counts as a component), normalised: empty and "."
/// components go, each ".." removes the component before it. The result ends
/// with "/" when the relative path names a folder (ends with "/", "." or "..").
/// Refused (empty) when a ".." would climb above the first component.
/// Without a base the relative path is returned as it is; a relative path
/// that begins with "/" is taken without that stroke, normalised, and the
/// base is not used.
WString ResolveRelativePath(WStringView base, WStringView relative);

/// Whether a component of path (between strokes) is "..".
bool HasParentReference(WStringView path) noexcept;

/// path with its "." and ".." components applied, a relative path first
/// taken from folder (the folder it is relative to); empty when a ".."
/// would climb above the root. Without a folder a relative path is
/// returned as it is.
WString ResolveAbsolute(WStringView folder, WStringView path);

/// relative resolved inside folder like ResolveRelativePath, but refused
/// (empty) unless the result stays inside folder: an absolute relative path
/// and any ".." that climbs above the folder are refused. For names that
/// come from files or users and must not reach anything outside folder.
WString ResolveInside(WStringView folder, WStringView relative);

/// The name before and the extension after the last "." of the file name
/// (the part after the last "/"); without a dot there, the whole path and an
/// empty extension.
Tuple<WStringView, WStringView> SplitExtension(WStringView path);
WStringView GetExtension(WStringView path);
WStringView RemoveExtension(WStringView path);

/// Whether path ends with "." and extension, ignoring case (code points up
/// to 255 folded as Windows-1252 letters). An extension as long as the path
/// or longer never matches.
bool CheckExtension(WStringView path, WStringView extension);

/// path with its file name's extension replaced by extension, or with "."
/// and extension appended when the name has none.
WString CorrectExtension(WStringView path, WStringView extension);

/// The folder up to and including the last "/", and the file after it;
/// without a stroke an empty folder and the whole path.
Tuple<WStringView, WStringView> SplitFilename(WStringView path);

/// The next numbered file name for path's file name, without its folder:
/// "Loop.wav" gives "Loop 01.wav", "Take009.aif" "Take010.aif", "Take99.aif"
/// "Take100.aif". The dot is written even without an extension ("Bass 01.").
/// A name with an empty stem (".wav") gives back the whole path unchanged.
WString IncrementFileNumber(WStringView path);

}  // namespace Vantor::File
