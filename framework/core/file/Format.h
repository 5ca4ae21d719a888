#pragma once

#include "framework/core/Array.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Object.h"
#include "framework/core/file/ErrorHandler.h"

namespace Vantor::File {

/// A way of turning keyed data into bytes and back. Formats hold no state
/// and are used through const references, so one instance serves every
/// caller. The dynamic objects are passed as modifiable even where they are
/// only read, because every query of a Dynamic goes through its hooks.
class Format : public Object {
  VANTOR_OBJECT_CLASS(Format, Object, "Format")
 public:
  /// Whether values of the run-time type index (the high half of an
  /// Address) are read and written by this format.
  virtual bool SupportsType(unsigned int typeIndex) const = 0;
  /// Removes from target the values this format reads and writes, so that
  /// unpacking starts from empty.
  virtual void OnReset(Data::Dynamic& target) const = 0;
  /// Parses bytes into target; false when they are not in this format.
  /// Parse errors also go to errors.
  virtual bool OnUnpack(ArrayViewOfType<const unsigned char> bytes, Data::Dynamic& target,
                        const ErrorHandler& errors) const = 0;
  /// Replaces the content of bytes with the encoding of source.
  virtual bool OnPack(Data::Dynamic& source, Array<unsigned char>& bytes) const = 0;
};

/// Copies source into destination through format: packs source into bytes,
/// resets destination with the format, then unpacks the bytes into it with
/// the default error handler. Values of types the format does not handle
/// stay in destination. False when packing or unpacking failed (what the
/// unpacking left stays).
bool Copy(const Format& format, Data::Dynamic& source, Data::Dynamic& destination);

}  // namespace Vantor::File
