#pragma once

#include "framework/core/Array.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/InStream.h"
#include "framework/system/File.h"

#include <cstdint>

// The legacy container file (not the framework's Monolith archive), all
// numbers little-endian 32-bit unless a size says otherwise:
//
//   offset  size  field
//   ------  ----  --------------------------------------------------------------
//   0       8     magic "Monolith" (kHeader), no terminator
//   8       4     table version: written 1 (st_version); 0 or 1 read
//   12      4     header value, the caller's (SetHeader); 0 in a new file
//   16      4     table offset; 32 in a new file
//   20      4     table capacity: bytes reserved at the offset; 1024 in a new file
//   24      4     table size: bytes of the encoded table
//   28      4     reserved; 0 in a new file, never read
//
// At the table offset: the encoded table, then zeros up to the capacity.
// Partition data lies anywhere else. A new container is 1056 bytes.
//
// Encoded table:
//
//   size    field
//   ------  ------------------------------------------------------------------
//   4       count of named partitions, then per partition in name order:
//   4+2n+2  the name: 32-bit count n of UTF-16 units, the units, a zero unit
//   16      its record
//   4       count of free blocks, then per block in ascending capacity:
//   4       the block's capacity
//   16      its record
//
// Record (Partition):
//
//   offset  size  field
//   ------  ----  --------------------------------------------------------------
//   0       4     offset of the first byte in the file
//   4       4     capacity: bytes reserved there, never less than size
//   8       4     size: bytes of data
//   12      4     visible: nonzero offers the partition to the file system;
//                 written 0 or 1 (the table record's reserved word)
//
// Version 0 has the same bytes; reading it turns every backslash in a name
// into "/" and takes every partition as visible.

namespace ORV {

/// A single file of named partitions, with a free list that reuses the
/// space of removed ones (blocks are never split, merged or given back; the
/// file never shrinks). Also a file-system locator: attached while
/// read-only, it opens every visible partition under its name, which is how
/// documents saved with their samples embedded find them.
///
/// A writable container writes partition data at once and its table, header
/// value included, when it is released. A file that does not hold a whole
/// container (its table, counts or names run past the file or the table, or
/// its version is neither 0 nor 1) opens with Status false and empty tables,
/// and nothing is ever written to it. Partition streams have file handles
/// of their own. Writes on one thread.
class LegacyMonolith : public Vantor::File::FileSystem::Locator {
  VANTOR_OBJECT_CLASS(LegacyMonolith, Vantor::File::FileSystem::Locator, "ORV::LegacyMonolith")
 public:

  struct Partition {
    unsigned int offset = 0;
    unsigned int capacity = 0;
    unsigned int size = 0;
    unsigned int visible = 0;

    void Encode(Vantor::Data::Encoder& encoder) const;
    void Decode(Vantor::Data::Decoder& decoder);
  };
  /// Names in code-unit order; of equal names the first is found.
  using NamedTable = Vantor::Sequence<Vantor::WString, Partition>;
  /// Capacity to block, smallest first; of equal capacities the latest first.
  using FreeList = Vantor::Sequence<unsigned int, Partition>;
  using DecodePartitionsFunction = bool (*)(Vantor::Data::Decoder& decoder, NamedTable& table);

  static constexpr char kHeader[8] = {'M', 'o', 'n', 'o', 'l', 'i', 't', 'h'};
  static constexpr unsigned int st_version = 1;
  /// The locator id, the key of "Monolith".
  static constexpr Vantor::Key32 kLocatorKey{0xF4ADC56Fu};
  /// The named-table readers, indexed by the table version.
  static const DecodePartitionsFunction st_decodepartitionfns[2];

  /// Opens the container at path. Writable, the file is created when
  /// missing and a file without the magic is taken over by a new container.
  LegacyMonolith(Vantor::WStringView path, bool writable);
  /// A writable container writes its table and header, then closes.
  ~LegacyMonolith() override;

  LegacyMonolith(const LegacyMonolith&) = delete;
  LegacyMonolith& operator=(const LegacyMonolith&) = delete;

  bool IsWritable() const noexcept { return mWritable; }
  /// An existing container was read, or a new one was written.
  bool Status() const noexcept { return mStatus; }
  void SetHeader(unsigned int value) noexcept { mHeader = value; }
  unsigned int GetHeader() const noexcept { return mHeader; }

  unsigned int GetNumPartition() const noexcept { return mNamed.GetSize(); }
  /// The name of the index-th partition in name order; index below GetNumPartition.
  const Vantor::WString& GetPartitionID(unsigned int index) const noexcept { return mNamed[index].key; }
  /// The index of the partition named exactly name, or -1.
  int Search(Vantor::WStringView name) const;
  /// A stream over the partition's bytes on a handle of its own; empty for
  /// an unknown name or index.
  Vantor::File::InStream OpenPartition(Vantor::WStringView name) const;
  Vantor::File::InStream OpenPartition(unsigned int index) const;

  /// Replaces or adds the partition name with the source's remaining bytes.
  /// False, changing nothing, on a container that cannot be written or when
  /// the file would pass 4 GiB.
  bool WritePartition(Vantor::WStringView name, Vantor::File::InStream& source, bool visible);
  bool WritePartition(Vantor::WStringView name, Vantor::ArrayViewOfType<const unsigned char> bytes, bool visible);
  /// Claims size bytes for the partition name (its old space goes to the
  /// free list first): the smallest free block that holds them, taken whole,
  /// or the end of the file. The caller writes the data at once. Null,
  /// changing nothing, where WritePartition would fail.
  const Partition* Aquire(Vantor::WStringView name, unsigned int size, bool visible);
  /// Moves the partition's space to the free list; an unknown name changes nothing.
  void RemovePartition(Vantor::WStringView name);
  /// Moves every partition's space to the free list.
  void Clear();

  /// Opens a visible partition named exactly path, with the container file's
  /// time; a writable container opens nothing.
  bool OnOpen(Vantor::WString& path, Vantor::File::InStream& stream, std::uint64_t& time) const override;

  /// Reads a count and the named partitions of a table of version V.
  template <unsigned int V>
  static bool DecodePartitions(Vantor::Data::Decoder& decoder, NamedTable& table);

  /// The partition index's record; index below GetNumPartition.
  const Partition& GetPartition(unsigned int index) const noexcept { return mNamed[index].value; }
  const FreeList& GetFreeList() const noexcept { return mFree; }
  /// Where the table lies (offset, capacity, size, reserved).
  const Partition& GetTableRecord() const noexcept { return mTable; }

 private:
  void Open();
  void Create();
  bool ReadTable(std::uint64_t fileSize, unsigned int version);
  void Refuse();
  void Close();
  /// Finds the table a place when it outgrew its capacity; false when none
  /// lies within 4 GiB.
  bool MoveTable(Vantor::Array<unsigned char>& encoded);
  void WriteTable(const Vantor::Array<unsigned char>& encoded);
  Vantor::Array<unsigned char> EncodeTable() const;
  /// The position of the smallest free block of at least size, or the free list's size.
  unsigned int FindFree(std::uint64_t size) const;
  bool HasRoom(Vantor::WStringView name, std::uint64_t size) const;
  bool CanWrite() const noexcept { return mWritable && mStatus; }
  Vantor::File::InStream Stream(const Partition& partition) const;

  Vantor::WString mPath;
  std::uint64_t mTime = 0;
  Vantor::Reference<Vantor::System::File> mFile;
  bool mWritable;
  bool mStatus = false;
  unsigned int mHeader = 0;
  Partition mTable;
  NamedTable mNamed;
  FreeList mFree;
};

}  // namespace ORV
