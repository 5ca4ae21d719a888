#include "framework/core/file/BinaryPropertySetFormat.h"

#include "framework/core/Tuple.h"
#include "framework/core/file/Log.h"
#include "framework/system/DebugPrint.h"

#include <cstddef>

namespace Vantor::File {

namespace {

using Blob = BinaryPropertySetFormat::Blob;
using Schema = BinaryPropertySetFormat::Schema;
using Entries = Data::Dynamic::Entries;

constexpr unsigned int kMaxCount = BinaryPropertySetFormat::kMaxCount;
constexpr unsigned int kMaxDepth = BinaryPropertySetFormat::kMaxDepth;

/// Input shorter than a magic and one more byte is refused unread.
constexpr std::size_t kMinInput = 5;
/// The least a child takes (key, magic, two counts) and a blob (key, length):
/// a count that the bytes left cannot hold is damage.
constexpr std::size_t kMinChildSize = 12;
constexpr std::size_t kMinBlobSize = 8;
/// Older layout: the flag that adds a word to every entry, and that word's size.
constexpr unsigned short kLegacyExtraWord = 2;
constexpr std::size_t kLegacyExtraSize = 4;
constexpr std::size_t kUnusedWordSize = 4;

/// The positions of the entries of one type, in key order.
struct TypeRange {
  unsigned int first;
  unsigned int end;

  unsigned int GetSize() const noexcept { return end - first; }
};

TypeRange RangeOf(const Entries& entries, unsigned int typeIndex) {
  TypeRange range{entries.InsertionPoint(Address(typeIndex, kZeroKey)), 0};
  range.end = range.first;
  while (range.end < entries.GetSize() && entries[range.end].key.GetTypeIndex() == typeIndex) ++range.end;
  return range;
}

bool Refuse(Data::Decoder& decoder) noexcept {
  decoder.Fail();
  return false;
}

/// Whether count entries of at least size bytes each fit in what is left.
bool Fits(const Data::Decoder& decoder, std::size_t count, std::size_t size) noexcept {
  return count * size <= decoder.GetRemaining();
}

void Store(Data::Dynamic& target, Address address, Object& value) {
  Reference<Object> stored(value);
  target.OnStoreObject(address, stored);
}

/// Writes and reads the nested levels of the current layout.
class StreamHack {
 public:
  static void EncodeLevel(Data::Encoder& encoder, Data::Dynamic& source, unsigned int depth) {
    if (depth > kMaxDepth) return encoder.Fail();
    Data::Encode(encoder, Schema::kMagic);
    EncodeChildren(encoder, source, depth);
    EncodeBlobs(encoder, source);
  }

  /// Reads a level after its magic into target, which is fresh: nothing
  /// of a damaged level reaches anything the caller holds.
  static bool DecodeBody(Data::Decoder& decoder, Data::Dynamic& target, unsigned int depth) {
    return DecodeChildren(decoder, target, depth) && DecodeBlobs(decoder, target);
  }

 private:
  static void EncodeCount(Data::Encoder& encoder, unsigned int count) {
    if (count > kMaxCount) return encoder.Fail();
    Data::Encode(encoder, static_cast<unsigned short>(count));
  }

  static void EncodeChildren(Data::Encoder& encoder, Data::Dynamic& source, unsigned int depth) {
    const Entries& entries = source.GetEntries();
    const TypeRange range = RangeOf(entries, Schema::GetNodeType());
    EncodeCount(encoder, range.GetSize());
    for (unsigned int i = range.first; i < range.end && !encoder.IsFailed(); ++i) {
      Data::Encode(encoder, entries[i].key.GetKey());
      Object* child = entries[i].value.Get();
      // Something other than a dynamic object filed as one is written as an
      // empty level, so the count stays true.
      if (child->IsA<Data::Dynamic>()) {
        EncodeLevel(encoder, *static_cast<Data::Dynamic*>(child), depth + 1);
      } else {
        Data::Encode(encoder, Schema::kMagic);
        Data::Encode(encoder, 0u);
      }
    }
  }

  static void EncodeBlobs(Data::Encoder& encoder, Data::Dynamic& source) {
    const Entries& entries = source.GetEntries();
    const TypeRange range = RangeOf(entries, Schema::GetLeafType());
    EncodeCount(encoder, range.GetSize());
    for (unsigned int i = range.first; i < range.end && !encoder.IsFailed(); ++i) {
      Data::Encode(encoder, entries[i].key.GetKey());
      const Object* blob = entries[i].value.Get();
      if (blob->IsA<Blob>())
        Data::Encode(encoder, static_cast<const Blob*>(blob)->GetValue());
      else
        Data::Encode(encoder, 0u);
    }
  }

  static bool DecodeChildren(Data::Decoder& decoder, Data::Dynamic& target, unsigned int depth) {
    unsigned short count = 0;
    Data::Decode(decoder, count);
    if (decoder.IsFailed() || !Fits(decoder, count, kMinChildSize)) return Refuse(decoder);
    if (count != 0 && depth >= kMaxDepth) return Refuse(decoder);
    for (unsigned int i = 0; i < count; ++i) {
      Key32 key;
      Data::Decode(decoder, key);
      decoder.Skip(sizeof(Schema::kMagic));
      Reference<Data::Dynamic> child(new (Vantor::Heap{}) Data::Dynamic());
      if (decoder.IsFailed() || !DecodeBody(decoder, *child, depth + 1)) return Refuse(decoder);
      Store(target, Address(Schema::GetNodeType(), key), *child);
    }
    return true;
  }

  static bool DecodeBlobs(Data::Decoder& decoder, Data::Dynamic& target) {
    unsigned short count = 0;
    Data::Decode(decoder, count);
    if (decoder.IsFailed() || !Fits(decoder, count, kMinBlobSize)) return Refuse(decoder);
    for (unsigned int i = 0; i < count; ++i) {
      Key32 key;
      ArrayViewOfType<const unsigned char> bytes;
      Data::Decode(decoder, key);
      Data::Decode(decoder, bytes);
      if (decoder.IsFailed()) return false;
      Store(target, Address(Schema::GetLeafType(), key), *new (Vantor::Heap{}) Blob(bytes));
    }
    return true;
  }
};

using LegacyEntry = Tuple<Key32, ArrayViewOfType<const unsigned char>>;

/// Reads the older layout's header and entries after the magic; the views
/// point into the decoder's bytes.
bool ReadLegacy(Data::Decoder& decoder, Array<LegacyEntry>& entries) {
  unsigned short version = 0, flags = 0, countOfVersion1 = 0, countOfVersion0 = 0;
  decoder.Skip(kUnusedWordSize);
  Data::Decode(decoder, version);
  Data::Decode(decoder, flags);
  decoder.Skip(kUnusedWordSize);
  Data::Decode(decoder, countOfVersion1);
  Data::Decode(decoder, countOfVersion0);
  if (decoder.IsFailed() || version > 1) return Refuse(decoder);

  const unsigned int count = version == 1 ? countOfVersion1 : countOfVersion0;
  const std::size_t extra = (flags & kLegacyExtraWord) ? kLegacyExtraSize : 0;
  if (!Fits(decoder, count, kMinBlobSize + extra)) return Refuse(decoder);
  for (unsigned int i = 0; i < count; ++i) {
    LegacyEntry& entry = *entries.Append(LegacyEntry());
    Data::Decode(decoder, entry.Get<0>());
    decoder.Skip(extra);
    Data::Decode(decoder, entry.Get<1>());
    if (decoder.IsFailed()) return false;
  }
  return true;
}

/// Puts each entry's bytes into the blob at its key, made when missing.
void MergeLegacy(const Array<LegacyEntry>& entries, Data::Dynamic& target) {
  for (const LegacyEntry& entry : entries) {
    Blob* blob = Data::Detail::Setter<Blob>::Get(target, entry.Get<0>());
    if (!blob) {
      blob = new (Vantor::Heap{}) Blob();
      Store(target, Address(Schema::GetLeafType(), entry.Get<0>()), *blob);
    }
    blob->GetValue() = entry.Get<1>();
  }
}

bool DecodeLegacy(Data::Decoder& decoder, Data::Dynamic& target) {
  Debug::Detail::Print(log, Debug::kLogFailure, "LEGACY DECODING #V2");
  Array<LegacyEntry> entries;
  if (!ReadLegacy(decoder, entries)) return false;
  MergeLegacy(entries, target);
  return true;
}

constinit BinaryPropertySetFormat gBinaryFormat;

}  // namespace

constinit const BinaryPropertySetFormat& ibinary = gBinaryFormat;

void BinaryPropertySetFormat::OnReset(Data::Dynamic& target) const {
  target.RemoveAll(Schema::GetNodeType());
  target.RemoveAll(Schema::GetLeafType());
}

bool BinaryPropertySetFormat::OnUnpack(ArrayViewOfType<const unsigned char> bytes, Data::Dynamic& target,
                                       const ErrorHandler&) const {
  Data::Decoder decoder(bytes);
  return OnStream(decoder, target);
}

bool BinaryPropertySetFormat::OnPack(Data::Dynamic& source, Array<unsigned char>& bytes) const {
  bytes.Clear();
  Data::Encoder encoder(bytes);
  OnStream(encoder, source);
  return !encoder.IsFailed();
}

void BinaryPropertySetFormat::OnStream(Data::Encoder& encoder, Data::Dynamic& source) const {
  if (encoder.IsFailed()) return;
  Array<unsigned char>& target = encoder.GetTarget();
  const unsigned int start = target.GetSize();
  StreamHack::EncodeLevel(encoder, source, 0);
  // A refused tree leaves no half-written levels behind.
  if (encoder.IsFailed()) target.Shrink(target.GetSize() - start);
}

bool BinaryPropertySetFormat::OnStream(Data::Decoder& decoder, Data::Dynamic& target) const {
  if (decoder.GetRemaining() < kMinInput) return Refuse(decoder);
  unsigned int magic = 0;
  Data::Decode(decoder, magic);
  if (magic == kLegacyMagic) return DecodeLegacy(decoder, target);
  if (magic != kMagic) return Refuse(decoder);

  Data::Dynamic decoded;
  if (!StreamHack::DecodeBody(decoder, decoded, 0)) return false;
  OnReset(target);
  for (const Entries::Item& entry : decoded.GetEntries()) Store(target, entry.key, *entry.value);
  return true;
}

}  // namespace Vantor::File
