#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Reference.h"
#include "framework/core/file/InStream.h"
#include "framework/gui/layers/VectorCompiler.h"
#include "framework/gui/render/ImageSet.h"

#include <cstdint>

// A style sheet's @VectorSet rule, compiled: a packed file of vector icons,
// each compiled once into a graphic in the unit square and kept as an image
// of the null canvas, by the icon's key. Little-endian:
//
//   offset  size  field
//   ------  ----  ----------------------------------------------------------
//   0       8     "GLX", a zero byte, then 0x2557F704 (the key of "VectorSet")
//   8       4     not read
//   12      rest  a compressed LZO frame (32-bit unpacked size, LZO1X block)
//
//   unpacked: icon count N (u32), then N icons:
//   0       4     icon key
//   4       4     not read
//   8       4     width (float, logical units)
//   12      4     height (float)
//   16      4     element count M
//   20            M elements, each a map of u64 keys to legacy strings (u32
//                 count, then per property: u64 key whose low 32 bits are the
//                 key of the name, u32 length, the bytes, a zero byte)
//
// Every count and length is checked against the bytes left: a damaged file
// gives an empty set and never makes the reader allocate more than its bytes
// could describe.

namespace Vantor::GLX::Detail {

/// 47 4C 58 00 04 F7 57 25: "GLX", a zero byte and the key of "VectorSet",
/// as one little-endian 64-bit value.
inline constexpr std::uint64_t kVectorFileHeader = 0x2557F704'00584C47ull;

/// The set of the rule's "path", read and compiled anew each time with the
/// library's compiler (made on first use); an empty path gives the null set.
Reference<ImageSet> CreateVectorSet(Data::Dynamic& rule);
/// A new set of the icons in the stream's bytes; empty for a file of 16 bytes
/// or fewer, a foreign header or damaged data.
Reference<ImageSet> OpenVectorSet(const VectorCompiler& compiler, File::InStream& stream);
Reference<ImageSet> OpenVectorSet(const VectorCompiler& compiler, ArrayViewOfType<const unsigned char> bytes);

}  // namespace Vantor::GLX::Detail
