#pragma once

#include "framework/core/Array.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/core/file/ResourcePool.h"

namespace Vantor::VM::Detail {

/// A source file as the resource pool keeps it: the whole file as a byte
/// array (its class record is the byte array box's, so the pool files it
/// under that type) and the error record last published for it. The keyed
/// call answers:
///
///   SetError (0x877CC1BB)   keeps the argument, releasing the one held
///   GetError (0x7466C72F)   the record held, at first the null object
///   any other key           the null object
class TextFile final : public ObjectOf<Array<unsigned char>> {
 public:
  static constexpr Key32 kSetError{"SetError"};
  static constexpr Key32 kGetError{"GetError"};

  TextFile() = default;

  Object& operator()(Key32 key, Object& argument) override;

 private:
  Reference<Object> mError;
};

static_assert(TextFile::kSetError == Key32(0x877CC1BBu) && TextFile::kGetError == Key32(0x7466C72Fu));

/// The loader the compiler gives the pool. Sources are outside input: at
/// most kMaxSourceSize bytes are read; a file that cannot be opened (the
/// null stream) gives an empty text.
struct Open {
  static constexpr unsigned int kMaxSourceSize = 16u << 20;

  static Reference<Object> Call(File::ResourcePool::Token& token, File::InStream& stream);
};

/// The type under which the pool keeps every source file.
unsigned int SourceFileType() noexcept;

}  // namespace Vantor::VM::Detail
