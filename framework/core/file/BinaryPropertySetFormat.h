#pragma once

#include "framework/core/Array.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/file/StreamableFormat.h"

// The binary property-set format: a nestable tree of dynamic objects whose
// leaves are byte blobs. It is the form of module state and of the plug-in
// state chunk, so it reads bytes that come from hosts' project files.
//
// One level (all integers little-endian, no padding):
//
//   offset  size  field
//   ------  ----  ----------------------------------------------------------
//   0       4     magic 0x2B9008EC (bytes EC 08 90 2B)
//   4       2     child count D
//   6       var   D times: key (4), then the child's own complete level,
//                 starting with its magic
//   then    2     blob count B
//   then    var   B times: key (4), length L (4), L bytes
//
// Children and blobs go in ascending key order. The empty set is the 8 bytes
// EC 08 90 2B 00 00 00 00. Only the outermost magic selects the layout: a
// child's magic is skipped unread, as older writers did not always set it.
//
// The older layout, still read: a flat list of blobs.
//
//   offset  size  field
//   ------  ----  ----------------------------------------------------------
//   0       4     magic 0x1EE4737F (bytes 7F 73 E4 1E)
//   4       4     not used
//   8       2     version: 0 or 1
//   10      2     flags; bit 1 (value 2): every entry has one more 4-byte
//                 word after its key
//   12      4     not used
//   16      2     version 1: entry count N
//   18      2     version 0: entry count N
//   20      var   N times: key (4), [extra word (4)], length L (4), L bytes
//
// Blobs of the older layout are merged into the target: an existing blob
// at the key takes the new bytes, others stay.

namespace Vantor::File {

/// The value types a binary level holds and the magic that opens it.
template <unsigned int kMagicNumber, class Node, class Leaf>
struct GenericSchema {
  static constexpr unsigned int kMagic = kMagicNumber;
  static unsigned int GetNodeType() noexcept { return RunTimeTypeIndex<Node>::value; }
  static unsigned int GetLeafType() noexcept { return RunTimeTypeIndex<Leaf>::value; }
  static bool Holds(unsigned int typeIndex) noexcept {
    return typeIndex == GetNodeType() || typeIndex == GetLeafType();
  }
};

/// Reads and writes the child dynamic objects and byte blobs of a dynamic
/// object; its other values (numbers, strings, keys) are left alone. One
/// instance serves the program: ibinary.
///
/// A decoding either succeeds and replaces the target's children and blobs,
/// or fails and leaves the target as it was, with the decoder failed. Every
/// count and length is checked against the bytes left, and nesting deeper
/// than kMaxDepth is refused, so damaged input can neither read past its end,
/// nor allocate more than it could describe, nor exhaust the stack.
class BinaryPropertySetFormat final : public StreamableFormat {
 public:
  using Blob = ObjectOf<Array<unsigned char>>;
  using Schema = GenericSchema<0x2B9008ECu, Data::Dynamic, Blob>;

  static constexpr unsigned int kMagic = Schema::kMagic;
  static constexpr unsigned int kLegacyMagic = 0x1EE4737Fu;
  /// A level's counts are 16-bit fields.
  static constexpr unsigned int kMaxCount = 0xFFFF;
  /// Module states nest a few levels; the limit keeps hostile input (and a
  /// tree that holds itself) from recursing without end.
  static constexpr unsigned int kMaxDepth = 64;

  constexpr BinaryPropertySetFormat() noexcept = default;

  /// Child dynamic objects and byte blobs.
  bool SupportsType(unsigned int typeIndex) const override { return Schema::Holds(typeIndex); }
  /// Removes every child dynamic object, then every blob.
  void OnReset(Data::Dynamic& target) const override;
  /// Decodes bytes into target; the error handler is not used.
  bool OnUnpack(ArrayViewOfType<const unsigned char> bytes, Data::Dynamic& target,
                const ErrorHandler& errors) const override;
  /// Replaces bytes with the encoding of source; false (bytes empty) when a
  /// level holds more than kMaxCount children or blobs or nests deeper than
  /// kMaxDepth.
  bool OnPack(Data::Dynamic& source, Array<unsigned char>& bytes) const override;
  /// Appends the encoding of source. A tree the format cannot hold (see
  /// OnPack) fails the encoder and leaves its target as it was.
  void OnStream(Data::Encoder& encoder, Data::Dynamic& source) const override;
  /// Reads one encoding, current or older layout, at the decoder's position.
  bool OnStream(Data::Decoder& decoder, Data::Dynamic& target) const override;
};

/// The binary property-set format of the program.
extern const BinaryPropertySetFormat& ibinary;

}  // namespace Vantor::File
