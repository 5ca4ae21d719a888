#pragma once

#include "framework/core/Object.h"

#include <cstdint>

namespace Vantor::System {

/// A byte stream: a disk file, a memory block or the null file. Wherever a
/// file could be missing, callers get the shared null file
/// (Detail::NullInstance<File>::instance) instead of an empty pointer.
class File : public Object {
  VANTOR_OBJECT_CLASS(File, Object, "System::File")

  /// The stream is usable.
  virtual bool Status() const = 0;
  /// Write, Sync and Truncate have an effect.
  virtual bool IsWritable() const = 0;
  virtual std::uint64_t GetSize() const = 0;
  virtual void SetPosition(std::uint64_t position) = 0;
  virtual std::uint64_t GetPosition() const = 0;
  /// Reads at the position and advances.
  virtual void Read(void* destination, unsigned int count) = 0;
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
