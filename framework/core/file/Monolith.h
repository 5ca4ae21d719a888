#pragma once

#include "framework/core/Array.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/file/InStream.h"
#include "framework/core/file/Lock.h"
#include "framework/core/file/OutStream.h"
#include "framework/system/File.h"

#include <cstdint>

// The archive file, all integers little-endian, offsets from the file start.
//
// Header:
//
//   offset  size  field
//   ------  ----  -----------------------------------------------------------
//   0       4     magic 0xF4ADC56F (kHeader; bytes 6F C5 AD F4)
//   4       2     version, written as 1, not checked when reading
//   6       2     revision: change counter, wraps
//   8       8     client header, chosen by the client
//   16      4     index offset
//   20      4     index capacity: bytes reserved for the index at its offset
//
// Index, at the index offset, within its capacity (what follows it up to the
// capacity is unused):
//
//   size    field
//   ------  -----------------------------------------------------------------
//   4       partition count P
//   16 * P  partitions ascending by key: 8 key, 4 offset, 4 size
//   4       free count F
//   8 * F   free areas ascending by size: 4 size, 4 offset
//
// Partition data and free areas lie after the header and never overlap; the
// file may end in space no entry lists. A new archive is 152 bytes: the
// header, then an index area of 128 bytes at 24 holding two zero counts.
// A commit writes the index into another area (a free one, or the end of
// the file), syncs, and only then writes the header, so the index moves
// between areas and a crash never leaves the header on a torn index.
//
// Older layout, read and rewritten in the current one at the next commit:
//
//   offset  size  field
//   ------  ----  -----------------------------------------------------------
//   0       8     "Monolith"
//   8       4     legacy version
//   12      4     client header, 32 bits
//   16      4     index offset
//   20      4     index capacity
//   24      4     index length: the bytes of the index to read
//   28      4     not read
//
// Older index: a 4-byte entry count, then per entry a 2-byte name length n,
// n UTF-16 units of the name (each unit one character, no surrogate pairs;
// with a legacy version other than 1 backslashes become "/"), and 16 bytes:
// 8 offset (only the low 32 bits count), 4 size, 4 flag (not used). The
// partition's key is djb2 of the name in 64-bit arithmetic.

namespace Vantor::File {

/// A single-file archive of partitions: byte areas addressed by 64-bit keys,
/// which grow, shrink, move and disappear. The file only grows; freed space
/// is listed and reused best-fit. The archive belongs to one client, named
/// by the 64-bit client header: opened with another one, a writable archive
/// empties itself.
///
/// A folder lock guards the file: several read-only archives or one writable
/// archive on a file at a time; one that could not take its lock holds
/// nothing. Read `writable` and `valid` after opening. Typical use:
///
///   Monolith archive(path, kClient, true);
///   const Monolith::PartitionInfo* part = archive.Retrieve(key, size);  // committed
///   archive.Write(part).Write(bytes, size);
///
/// Partition streams are separate handles bounded by their partition; the
/// archive object itself is used by one thread at a time.
class Monolith : public Data::Dynamic {
  VANTOR_OBJECT_CLASS(Monolith, Data::Dynamic, "File::Monolith")
 public:
  static constexpr unsigned int kHeader = 0xF4ADC56Fu;

  struct PartitionInfo {
    unsigned int offset = 0;
    unsigned int size = 0;
  };

  /// An empty archive on nothing: not writable, not valid.
  Monolith();
  /// Opens or creates the archive at path. A missing or empty file opened
  /// for writing becomes a new archive (so does one of at most 152 zero
  /// bytes, what a crash while making one leaves); any other file that is
  /// no archive, or whose index is damaged, is left untouched: the archive
  /// is then empty, not writable and not valid.
  Monolith(WStringView path, std::uint64_t clientHeader, bool writing);
  /// Releases the file and the lock without committing.
  ~Monolith() override;

  Monolith(const Monolith&) = delete;
  Monolith& operator=(const Monolith&) = delete;

  /// The partition (valid until it is removed or moved), or null.
  const PartitionInfo* Search(Key64 key) const;
  /// The partition with exactly size bytes, made, moved (its bytes copied)
  /// or shrunk as needed, and committed unless nothing changed. Never null:
  /// when the file cannot hold it within 4 GiB, the empty partition, whose
  /// streams read and write nothing.
  const PartitionInfo* Retrieve(Key64 key, unsigned int size);
  /// Lists the partition's area as free and commits; false for no such key.
  bool Remove(Key64 key);

  /// A stream over the partition's bytes and nothing beyond; an empty stream
  /// for null or a missing key.
  InStream Read(const PartitionInfo* partition) const;
  InStream Read(Key64 key) const;
  /// A stream writing into the partition from its start, dropping whatever
  /// would pass its end. An empty stream for null, a missing key or an
  /// archive that is not writable (it holds only a shared lock).
  OutStream Write(const PartitionInfo* partition);
  OutStream Write(Key64 key);

  /// Writes the index into an area the header on the disk does not use, then
  /// the header that points at it.
  void Commit();
  /// Lists every partition's area as free and removes them all; no commit.
  void Clear();

  /// The archive file's size in bytes.
  std::uint64_t GetSize() const;
  std::uint64_t GetClientHeader() const noexcept { return mClientHeader; }
  unsigned short GetRevision() const noexcept { return mRevision; }
  const Sequence<Key64, PartitionInfo>& GetPartitions() const noexcept { return mPartitions; }
  /// Free areas: size to offset, smallest first; of equal sizes the one
  /// listed last comes first.
  const Sequence<unsigned int, unsigned int>& GetFreeList() const noexcept { return mFree; }

 protected:
  /// Lists a new partition for key (which must be absent): the smallest free
  /// area that fits and is not claimed, or the end of the file. Null,
  /// changing nothing, when the file cannot hold it and the commit's index
  /// within 4 GiB. No commit.
  PartitionInfo* Allocate(Key64 key, unsigned int size);
  /// The first half of a commit: the index goes to the smallest free area
  /// that holds it and is not claimed, or to the end of the file, and to the
  /// disk. False, changing nothing, when it cannot be placed within 4 GiB.
  bool WriteIndex();

 private:
  struct Private;
  /// A stretch of the file, from offset up to end.
  struct Area {
    std::uint64_t offset;
    std::uint64_t end;
  };

  void Open();
  void OpenCurrent(const unsigned char* header, std::uint64_t fileSize);
  void OpenLegacy(const unsigned char* header, std::uint64_t fileSize);
  bool ReadIndex();
  bool ReadLegacyIndex(unsigned int length, bool correctStrokes);
  bool IsBlank(std::uint64_t fileSize) const;
  void Create();
  /// Leaves a damaged or foreign file as it is: empty, not writable, not valid.
  void Refuse(const char* reason);

  Array<Area> GetAreas() const;
  bool AreasFit(const Array<Area>& areas, std::uint64_t fileSize, unsigned int start) const;
  void ListGaps(const Array<Area>& areas, std::uint64_t fileSize);

  bool HasRoom(unsigned int size) const;
  const PartitionInfo* Grow(unsigned int position, unsigned int size);
  void Copy(unsigned int from, unsigned int to, unsigned int size);
  void ListFree(unsigned int size, unsigned int offset);
  /// Lists an area that was in use as free; it stays claimed until the next header.
  void Release(unsigned int size, unsigned int offset);
  /// The smallest free area of at least size that is not claimed; the free
  /// list's size when there is none.
  unsigned int FindFree(std::uint64_t size) const;
  bool IsClaimed(unsigned int size, unsigned int offset) const;
  /// The capacity the index needs with extra bytes more, once its current
  /// area is listed as free.
  std::uint64_t IndexCapacity(unsigned int extra) const;
  /// The index area at free entry fitting, or at the end of the file when
  /// fitting is past the free list.
  unsigned int TakeIndexArea(unsigned int fitting, unsigned int capacity);
  void StoreIndex();
  /// The second half of a commit: the header that points at the index, then the disk.
  void WriteHeader();
  Array<unsigned char> EncodeIndex() const;
  void WriteAt(std::uint64_t offset, const void* bytes, unsigned int count);

  WString mPath;
  Detail::Lock mLock;
  Reference<System::File> mFile;

 public:
  /// Opened for writing with the lock held.
  bool writable = false;
  /// The archive belongs to this client: its stored client header matched,
  /// or it was created or emptied for it.
  bool valid = false;

 private:
  std::uint64_t mClientHeader = 0;
  unsigned short mRevision = 0;
  unsigned int mIndexOffset = 0;
  unsigned int mIndexCapacity = 0;
  Sequence<Key64, PartitionInfo> mPartitions;
  Sequence<unsigned int, unsigned int> mFree;
  /// Areas listed as free that the header on the disk still counts as in use
  /// (released partitions, the index area, the rest of an older header).
  /// Nothing is written there before the next header: a crash until then
  /// leaves the archive as that header describes it.
  Array<Area> mClaimed;
};

}  // namespace Vantor::File
