#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"

#include <cstdint>

namespace Vantor::System {

/// A byte stream: a disk file, a memory block or the null file. Wherever a
/// file could be missing, callers get the shared null file
/// (Detail::NullInstance<File>::instance) instead of an empty pointer.
///
/// Disk streams come from CreateRead and CreateWrite. With the lock flag a
/// reading stream holds a shared advisory lock and a writing stream an
/// exclusive one for as long as it lives; a lock that is not free at once
/// fails the open, never waits. The locks coordinate every stream, of this
/// process or another: any number of readers, or one writer.
class File : public Object {
  VANTOR_OBJECT_CLASS(File, Object, "System::File")
 public:
  /// A read-only stream on the file at path, or the null file (and a message
  /// on the "System" log) when it cannot be opened or locked.
  static Reference<File> CreateRead(WStringView path, bool lock);
  /// A new read-only stream on the path of a disk stream; any other source
  /// has no path and yields the null file.
  static Reference<File> CreateRead(File& source, bool lock);
  /// What closing a writing stream does with the data written.
  enum class Durability : unsigned char {
    kSynced,   ///< pushed to the disk: the user's files survive a crash after the close
    kScratch,  ///< left to the system's cache: work files that nobody needs after a crash
  };

  /// A read-write stream at position 0, or the null file. A missing file is
  /// created empty; an existing one is not truncated, so a caller that
  /// replaces its contents calls Truncate after writing.
  static Reference<File> CreateWrite(WStringView path, bool lock, Durability durability = Durability::kSynced);

  /// The stream is usable.
  virtual bool Status() const = 0;
  /// Write, Sync and Truncate have an effect.
  virtual bool IsWritable() const = 0;
  virtual std::uint64_t GetSize() const = 0;
  virtual void SetPosition(std::uint64_t position) = 0;
  virtual std::uint64_t GetPosition() const = 0;
  /// Reads up to count bytes at the position and advances; returns the count
  /// read. Disk streams zero the rest of the destination, so a short read
  /// never leaves bytes of an earlier one behind.
  virtual unsigned int Read(void* destination, unsigned int count) = 0;
  /// Writes at the position and advances.
  virtual void Write(const void* source, unsigned int count) = 0;
  /// Pushes written data to the disk.
  virtual void Sync() = 0;
  /// Cuts the file at the current position.
  virtual void Truncate() = 0;
};

}  // namespace Vantor::System

namespace Vantor::Detail {
template <>
System::File* NullInstance<System::File>::instance;
}
