#pragma once

#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// Length-prefixed blocks, the unit of every stored form of the network (component blocks, chunk bodies,
// transaction records): a little-endian length, then that many bytes. Writers reserve the length, write
// the block and fill the length in; readers hand each block to a decoder of its own, so a reader that
// takes less or more than its block never disturbs what follows.

namespace Nodal::Detail {

/// Writes value over the bytes at position of the encoder's target. Nothing
/// happens once the encoder has failed: the bytes may never have been written.
template <class T>
void Patch(Vantor::Data::Encoder& encoder, unsigned int position, T value) noexcept {
  if (encoder.IsFailed()) return;
  std::memcpy(encoder.GetTarget().GetData() + position, &value, sizeof(T));
}

/// A 32-bit length field reserved at construction; Close fills in the bytes
/// appended since.
class LengthPrefix {
 public:
  explicit LengthPrefix(Vantor::Data::Encoder& encoder)
      : mEncoder(encoder), mPosition(encoder.GetTarget().GetSize()) {
    Vantor::Data::Encode(encoder, 0u);
  }
  LengthPrefix(const LengthPrefix&) = delete;
  LengthPrefix& operator=(const LengthPrefix&) = delete;

  void Close() noexcept {
    Patch(mEncoder, mPosition, mEncoder.GetTarget().GetSize() - mPosition - 4);
  }

 private:
  Vantor::Data::Encoder& mEncoder;
  unsigned int mPosition;
};

/// A decoder over the next length bytes of outer, which moves past them.
/// When fewer remain, both fail: a length past the data fails the read.
inline Vantor::Data::Decoder TakeBlock(Vantor::Data::Decoder& outer, std::uint64_t length) noexcept {
  Vantor::Data::Decoder block;
  if (length > outer.GetRemaining()) {
    outer.Fail();
    block.Fail();
    return block;
  }
  const unsigned char* begin = outer.GetCursor();
  outer.Skip(static_cast<std::size_t>(length));
  if (outer.IsFailed()) block.Fail();
  else block = Vantor::Data::Decoder(begin, begin + length);
  return block;
}

}  // namespace Nodal::Detail
