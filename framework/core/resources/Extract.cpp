#include "framework/core/resources/Extract.h"

#include "framework/core/Compression.h"
#include "framework/core/Scrambler.h"

namespace Vantor::Resources {
namespace {

using Bytes = Array<unsigned char>;

Bytes Unpack(const Item& item, ArrayViewOfType<const unsigned char> frame) {
  Bytes content = Data::Decompress(Data::kLZO, frame);
  // The frame carries its own size; one that disagrees with the descriptor
  // means the stored bytes are not what the packer wrote.
  if (content.GetSize() != item.GetUnpackedSize()) return {};
  return content;
}

Bytes Unscramble(const Item& item) {
  Bytes copy(item.GetData());
  Data::EncryptDecrypt32(item.GetScrambleSeed(), copy);
  return copy;
}

Bytes ExtractPlain(const Item& item) { return Bytes(item.GetData()); }

// Decompresses straight from the stored bytes: they are only read, so no copy is needed.
Bytes ExtractPacked(const Item& item) { return Unpack(item, item.GetData()); }

Bytes ExtractScrambled(const Item& item) { return Unscramble(item); }

Bytes ExtractPackedScrambled(const Item& item) { return Unpack(item, Unscramble(item)); }

using Routine = Bytes (*)(const Item&);

// Indexed by (packed ? 1 : 0) + (scrambled ? 2 : 0).
constexpr Routine kRoutines[] = {ExtractPlain, ExtractPacked, ExtractScrambled, ExtractPackedScrambled};

}  // namespace

Array<unsigned char> Extract(const Item& item) {
  return kRoutines[(item.IsPacked() ? 1 : 0) + (item.IsScrambled() ? 2 : 0)](item);
}

}  // namespace Vantor::Resources
