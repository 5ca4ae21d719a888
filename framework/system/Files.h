#pragma once

#include "framework/core/Array.h"

#include <cstdint>

// Path operations on the disk. Paths are wide strings with "/" as separator;
// every operation reports failure by returning false and never raises.

namespace Vantor::System {

/// Creates one folder with permissions 0777 less the process's creation mask;
/// its parent must exist. False when it exists already or cannot be made.
bool CreateDirectory(WStringView path);

/// True when an entry of any kind is at the path (a dangling symbolic link too).
bool Exists(WStringView path);

/// True when the path is a folder, following symbolic links.
bool IsFolder(WStringView path);

/// Sets the access and modification times to seconds since 1970.
bool SetFileTime(WStringView path, std::uint64_t seconds);

/// Stores the modification time in whole seconds since 1970 (0 for earlier
/// times); false, storing nothing, when the path cannot be examined.
bool GetFileTime(WStringView path, std::uint64_t& seconds);

/// The modification time in nanoseconds since 1970 (0 for earlier times),
/// as finely as the file system keeps it, so that two writes within one
/// second tell apart; false, storing nothing, when the path cannot be
/// examined. What notices changed files compares these.
bool GetFileStamp(WStringView path, std::uint64_t& nanoseconds);

/// Stores a number that names the file at path as it is now, from its
/// volume, its place there and the nanosecond of its last change: a rename
/// within the volume keeps it; a copy, a file made later where one was
/// deleted (even in the same place) and a change of content give another,
/// unless within one tick of the file system's clock. False,
/// storing nothing, when the path cannot be examined.
bool GetFileIdentity(WStringView path, std::uint64_t& identity);

/// Moves a file or folder, across volumes too. Never replaces an existing
/// destination: that makes the move fail.
bool Rename(WStringView from, WStringView to);

/// Rename, except that a file any stream holds locked, shared or exclusive,
/// stays where it is, as Delete keeps it; the lock is held through the move.
bool RenameUnlocked(WStringView from, WStringView to);

/// Puts the file at from in place of the file at to in one step, so the path
/// always names either the old or the new content; the new file takes over
/// the old one's permissions. Both must be on one volume.
bool Replace(WStringView from, WStringView to);

/// True when the path itself is a symbolic link (whatever it points at).
bool IsSymbolicLink(WStringView path);

/// The absolute path of the entry at path as the file system resolves it:
/// every symbolic link followed, "." and ".." applied, no closing "/"; empty
/// when no entry is there. What a path names, not how it is written.
WString ResolvePath(WStringView path);

/// The process's current folder, ending in "/"; empty when it cannot be told.
WString GetCurrentFolder();

/// The path of the first program called name in the absolute folders of
/// the system's program search path; empty when there is none.
WString FindProgram(WStringView name);

/// Creates a folder of a fresh name, readable by the user only, inside
/// parent (a path ending in "/"); returns its path without the trailing "/",
/// or an empty string when none could be made.
WString CreateUniqueDirectory(WStringView parent);

/// Removes an empty folder, a symbolic link (never what it points at) or a
/// file. A file that any stream holds locked, shared or exclusive, is kept.
bool Delete(WStringView path);

}  // namespace Vantor::System
