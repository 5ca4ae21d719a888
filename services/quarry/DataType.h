#pragma once

#include <cstdint>

namespace Quarry {

/// The value type of a record column, and the byte form of its values in a
/// metadata record (little-endian):
///
///   value  name          byte form
///   -----  ------------  --------------------------------------------------
///   0      UInt8         1 byte
///   1      UInt16        2 bytes
///   2      UInt32        4 bytes; also record uids and owner ids
///   3      UInt64        8 bytes
///   4      Float32       4 bytes, IEEE 754
///   5      Float64       8 bytes, IEEE 754
///   6      Date32        4 bytes: whole minutes since 2016-01-01 00:00 UTC
///   7      Binary        the bytes
///   8      ArrayUInt32   4 bytes per element
///   9      ArrayUInt64   8 bytes per element
///   10     CString       UTF-8 bytes, no terminator
///   11     WString       2 bytes per 16-bit unit
///   12     Enum          the label's UTF-8 bytes, no terminator
///   13     Tags          count byte, then per tag a length byte and its bytes
///   14     (no type)     a column whose definition names no known type
///
/// A fixed-width value (0 to 6) is always present, zero included; any other
/// value is present when it has bytes.
enum class DataType : std::uint32_t {
  kUInt8 = 0,
  kUInt16 = 1,
  kUInt32 = 2,
  kUInt64 = 3,
  kFloat32 = 4,
  kFloat64 = 5,
  kDate32 = 6,
  kBinary = 7,
  kArrayUInt32 = 8,
  kArrayUInt64 = 9,
  kCString = 10,
  kWString = 11,
  kEnum = 12,
  kTags = 13,
  kNoType = 14,
};

/// The types that have a coder: 0 to 13.
inline constexpr unsigned int kDataTypeCount = 14;

constexpr bool IsFixedWidth(DataType type) noexcept { return type <= DataType::kDate32; }

}  // namespace Quarry
