#include "framework/core/file/Monolith.h"

#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/file/Log.h"
#include "framework/system/DebugPrint.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Vantor::File {

struct Monolith::Private {
  static constexpr unsigned short kVersion = 1;
  static constexpr char kLegacyHeaderID[8] = {'M', 'o', 'n', 'o', 'l', 'i', 't', 'h'};

  /// The record behind each name of the older index.
  struct LegacyPartition {
    std::uint64_t offset = 0;
    unsigned int size = 0;
    unsigned int flag = 0;
  };
};

namespace {

using PartitionInfo = Monolith::PartitionInfo;

constexpr unsigned int kHeaderSize = 24;
constexpr unsigned int kLegacyHeaderSize = 32;
constexpr unsigned int kNewCapacity = 128;
constexpr unsigned int kNewArchiveSize = kHeaderSize + kNewCapacity;
constexpr unsigned int kCountSize = 4;
constexpr unsigned int kPartitionEntrySize = 16;
constexpr unsigned int kFreeEntrySize = 8;
constexpr unsigned int kLegacyRecordSize = 16;
/// Offsets and sizes are 32-bit: nothing may end past this.
constexpr std::uint64_t kLargest = 0xFFFFFFFFu;
constexpr unsigned int kCopyBlock = 1024;
constexpr unsigned char kZero = 0;

/// What Retrieve returns when the file cannot hold a partition: its streams
/// are empty, so a caller that does not check writes nowhere.
constinit const PartitionInfo kNoPartition{};

void Log(const char* message, WStringView path) { Debug::Detail::Print(log, Debug::kLogFailure, message, path); }

/// One partition of the archive file as a stream of its own: positions are
/// relative to the partition, and reads and writes stop at its end.
class PartitionFile final : public System::File {
 public:
  PartitionFile(Reference<System::File> file, const PartitionInfo& partition) noexcept
      : mFile(std::move(file)), mOffset(partition.offset), mSize(partition.size) {}

  bool Status() const override { return mFile->Status(); }
  bool IsWritable() const override { return mFile->IsWritable(); }
  std::uint64_t GetSize() const override { return mSize; }
  void SetPosition(std::uint64_t position) override { mPosition = position < mSize ? position : mSize; }
  std::uint64_t GetPosition() const override { return mPosition; }

  unsigned int Read(void* destination, unsigned int count) override {
    const unsigned int inside = Inside(count);
    unsigned int read = 0;
    if (inside) {
      mFile->SetPosition(mOffset + mPosition);
      read = mFile->Read(destination, inside);
    }
    if (read < count) std::memset(static_cast<unsigned char*>(destination) + read, 0, count - read);
    mPosition += read;
    return read;
  }

  void Write(const void* source, unsigned int count) override {
    const unsigned int inside = Inside(count);
    if (inside < count) Debug::Detail::Print(log, Debug::kLogFailure, "write past the end of a partition dropped");
    if (inside == 0) return;
    mFile->SetPosition(mOffset + mPosition);
    mFile->Write(source, inside);
    mPosition += inside;
  }

  void Sync() override { mFile->Sync(); }
  /// The archive's length is not the partition's to change.
  void Truncate() override {}

 private:
  unsigned int Inside(unsigned int count) const noexcept {
    const std::uint64_t left = mSize - mPosition;
    return count < left ? count : static_cast<unsigned int>(left);
  }

  Reference<System::File> mFile;
  std::uint64_t mOffset;
  std::uint64_t mSize;
  std::uint64_t mPosition = 0;
};

/// Reads an area of the file piece by piece, never past its end, so a
/// damaged count costs no more memory than the area really holds.
class AreaReader {
 public:
  AreaReader(System::File& file, std::uint64_t offset, std::uint64_t size) noexcept
      : mFile(file), mPosition(offset), mLeft(size) {}

  /// A decoder over the next count bytes, valid until the next call; a
  /// failed one when the area or the file holds fewer.
  Data::Decoder Next(std::uint64_t count) {
    Data::Decoder decoder;
    if (count > mLeft) {
      decoder.Fail();
      return decoder;
    }
    mBytes.SetSize(static_cast<unsigned int>(count));
    mFile.SetPosition(mPosition);
    const unsigned int read = mFile.Read(mBytes.GetData(), static_cast<unsigned int>(count));
    mPosition += count;
    mLeft -= count;
    decoder = Data::Decoder(mBytes.GetView());
    if (read != count) decoder.Fail();
    return decoder;
  }

 private:
  System::File& mFile;
  std::uint64_t mPosition;
  std::uint64_t mLeft;
  Array<unsigned char> mBytes;
};

/// The index area lies after the header and inside the file; an area of
/// capacity 0 holds the empty index wherever it is.
bool IndexFits(unsigned int offset, unsigned int capacity, unsigned int start, std::uint64_t fileSize) noexcept {
  return capacity == 0 || (offset >= start && offset <= fileSize && capacity <= fileSize - offset);
}

/// djb2 in 64-bit arithmetic over the name's characters, the key of an older partition.
std::uint64_t LegacyKey(std::uint64_t hash, unsigned int character) noexcept { return hash * 33 + character; }

}  // namespace

Monolith::Monolith() = default;

Monolith::Monolith(WStringView path, std::uint64_t clientHeader, bool writing)
    : mPath(path), mLock(path, writing), mClientHeader(clientHeader) {
  // The lock guards the file; the file itself is opened without a lock of its own.
  if (mLock.locked) mFile = writing ? System::File::CreateWrite(mPath, false) : System::File::CreateRead(mPath, false);
  writable = writing && mLock.locked;
  Open();
}

Monolith::~Monolith() = default;

void Monolith::Open() {
  const std::uint64_t size = mFile->GetSize();
  unsigned char header[kLegacyHeaderSize] = {};
  if (size > 16) {
    mFile->SetPosition(0);
    mFile->Read(header, sizeof header);
  }
  unsigned int magic = 0;
  std::memcpy(&magic, header, sizeof magic);
  if (size >= kHeaderSize && magic == kHeader) return OpenCurrent(header, size);
  if (size >= kLegacyHeaderSize && std::memcmp(header, Private::kLegacyHeaderID, sizeof Private::kLegacyHeaderID) == 0)
    return OpenLegacy(header, size);
  // Formatting over data the archive does not recognise would destroy it.
  if (!IsBlank(size)) return Refuse("not an archive, left as it is:");
  if (writable) Create();
}

void Monolith::OpenCurrent(const unsigned char* header, std::uint64_t fileSize) {
  unsigned int magic = 0;
  unsigned short version = 0;
  std::uint64_t client = 0;
  Data::Decoder decoder(header, header + kHeaderSize);
  Data::Detail::DecodeArgumentsR(decoder, magic, version, mRevision, client, mIndexOffset, mIndexCapacity);
  valid = client == mClientHeader;
  if (!IndexFits(mIndexOffset, mIndexCapacity, kHeaderSize, fileSize) || !ReadIndex() ||
      !AreasFit(GetAreas(), fileSize, kHeaderSize))
    return Refuse("damaged archive index, left as it is:");
  // Another client's archive opened for writing now belongs to this one.
  if (!valid && writable) {
    Clear();
    valid = true;
  }
}

bool Monolith::ReadIndex() {
  if (mIndexCapacity == 0) return true;
  AreaReader index(*mFile, mIndexOffset, mIndexCapacity);
  unsigned int count = 0;
  Data::Decoder counts = index.Next(kCountSize);
  Data::Decode(counts, count);
  if (counts.IsFailed() || count >= Vantor::Detail::SequenceCore::kMaxSize) return false;
  Data::Decoder entries = index.Next(std::uint64_t{count} * kPartitionEntrySize);
  for (unsigned int i = 0; i < count && !entries.IsFailed(); ++i) {
    Key64 key;
    PartitionInfo partition;
    Data::Detail::DecodeArgumentsR(entries, key, partition.offset, partition.size);
    // Entries out of order would break every later search.
    if (i > 0 && !(mPartitions[i - 1].key < key)) return false;
    mPartitions.Push(key, partition);
  }
  if (entries.IsFailed()) return false;

  counts = index.Next(kCountSize);
  Data::Decode(counts, count);
  if (counts.IsFailed() || count >= Vantor::Detail::SequenceCore::kMaxSize) return false;
  entries = index.Next(std::uint64_t{count} * kFreeEntrySize);
  for (unsigned int i = 0; i < count && !entries.IsFailed(); ++i) {
    unsigned int size = 0;
    unsigned int offset = 0;
    Data::Detail::DecodeArgumentsR(entries, size, offset);
    if (i > 0 && size < mFree[i - 1].key) return false;
    // Appended in stored order, so equal sizes keep the order they were listed in.
    mFree.Push(size, offset);
  }
  return !entries.IsFailed();
}

void Monolith::OpenLegacy(const unsigned char* header, std::uint64_t fileSize) {
  unsigned int version = 0;
  unsigned int client = 0;
  unsigned int length = 0;
  Data::Decoder decoder(header + sizeof Private::kLegacyHeaderID, header + kLegacyHeaderSize);
  Data::Detail::DecodeArgumentsR(decoder, version, client, mIndexOffset, mIndexCapacity, length);
  valid = client == static_cast<unsigned int>(mClientHeader);
  if (!IndexFits(mIndexOffset, mIndexCapacity, kLegacyHeaderSize, fileSize) || length > mIndexCapacity ||
      !ReadLegacyIndex(length, version != 1))
    return Refuse("damaged archive index, left as it is:");
  const Array<Area> areas = GetAreas();
  if (!AreasFit(areas, fileSize, kLegacyHeaderSize)) return Refuse("damaged archive index, left as it is:");
  ListGaps(areas, fileSize);
  // The older header runs on past the new one's 24 bytes, over the gap
  // listed there, and is read until the new header replaces it.
  mClaimed.Append({kHeaderSize, kLegacyHeaderSize});
}

bool Monolith::ReadLegacyIndex(unsigned int length, bool correctStrokes) {
  if (length == 0) return true;
  AreaReader index(*mFile, mIndexOffset, length);
  unsigned int count = 0;
  Data::Decoder counts = index.Next(kCountSize);
  Data::Decode(counts, count);
  // Every entry takes at least one read, and reads stop at the index length.
  for (unsigned int i = 0; i < count && !counts.IsFailed(); ++i) {
    unsigned short units = 0;
    counts = index.Next(sizeof units);
    Data::Decode(counts, units);
    Data::Decoder name = index.Next(std::uint64_t{units} * 2);
    std::uint64_t key = Key32::kEmpty;
    for (unsigned int u = 0; u < units; ++u) {
      unsigned short unit = 0;
      Data::Decode(name, unit);
      key = LegacyKey(key, correctStrokes && unit == '\\' ? '/' : unit);
    }
    Data::Decoder record = index.Next(kLegacyRecordSize);
    Private::LegacyPartition partition;
    Data::Detail::DecodeArgumentsR(record, partition.offset, partition.size, partition.flag);
    if (name.IsFailed() || record.IsFailed()) return false;
    // Two names with one key would make one of them unreachable.
    if (mPartitions.Search(Key64(key)) != mPartitions.kNotFound) return false;
    if (mPartitions.GetSize() + 1 >= Vantor::Detail::SequenceCore::kMaxSize) return false;
    mPartitions.Insert(Key64(key), PartitionInfo{static_cast<unsigned int>(partition.offset), partition.size});
  }
  return !counts.IsFailed();
}

bool Monolith::IsBlank(std::uint64_t fileSize) const {
  // A crash while a new archive was made can leave it all zero; that holds
  // nothing to lose.
  if (fileSize == 0) return true;
  if (fileSize > kNewArchiveSize) return false;
  unsigned char bytes[kNewArchiveSize];
  mFile->SetPosition(0);
  if (mFile->Read(bytes, static_cast<unsigned int>(fileSize)) != fileSize) return false;
  return std::all_of(bytes, bytes + fileSize, [](unsigned char byte) { return byte == 0; });
}

void Monolith::Create() {
  // No header to protect yet, so the index goes straight into the first
  // area; a crash before the header leaves zeros, which are formatted again.
  mRevision = 0;
  mIndexOffset = kHeaderSize;
  mIndexCapacity = kNewCapacity;
  WriteAt(kNewArchiveSize - 1, &kZero, 1);
  StoreIndex();
  WriteHeader();
  writable = valid = mFile->Status();
}

void Monolith::Refuse(const char* reason) {
  Log(reason, mPath);
  mFile = nullptr;
  mPartitions.Clear();
  mFree.Clear();
  mClaimed.Clear();
  mIndexOffset = mIndexCapacity = 0;
  writable = valid = false;
}

Array<Monolith::Area> Monolith::GetAreas() const {
  Array<Area> areas;
  if (mIndexCapacity) areas.Append({mIndexOffset, std::uint64_t{mIndexOffset} + mIndexCapacity});
  for (const auto& item : mPartitions)
    if (item.value.size) areas.Append({item.value.offset, std::uint64_t{item.value.offset} + item.value.size});
  for (const auto& item : mFree)
    if (item.key) areas.Append({item.value, std::uint64_t{item.value} + item.key});
  std::sort(areas.begin(), areas.end(), [](const Area& a, const Area& b) { return a.offset < b.offset; });
  return areas;
}

bool Monolith::AreasFit(const Array<Area>& areas, std::uint64_t fileSize, unsigned int start) const {
  // Areas that overlap would let one partition's writes land in another, or
  // hand out space that is still in use.
  std::uint64_t previousEnd = start;
  for (const Area& area : areas) {
    if (area.offset < previousEnd || area.end > fileSize) return false;
    previousEnd = area.end;
  }
  return true;
}

void Monolith::ListGaps(const Array<Area>& areas, std::uint64_t fileSize) {
  const std::uint64_t end = fileSize < kLargest ? fileSize : kLargest;
  std::uint64_t cursor = kHeaderSize;
  for (const Area& area : areas) {
    if (area.offset > cursor)
      ListFree(static_cast<unsigned int>(area.offset - cursor), static_cast<unsigned int>(cursor));
    cursor = std::max(cursor, area.end);
  }
  if (end > cursor) ListFree(static_cast<unsigned int>(end - cursor), static_cast<unsigned int>(cursor));
}

const PartitionInfo* Monolith::Search(Key64 key) const { return mPartitions.SearchValue(key, nullptr); }

const PartitionInfo* Monolith::Retrieve(Key64 key, unsigned int size) {
  const unsigned int position = mPartitions.Search(key);
  if (position == mPartitions.kNotFound) {
    const PartitionInfo* made = Allocate(key, size);
    if (!made) return &kNoPartition;
    Commit();
    return made;
  }
  PartitionInfo& partition = mPartitions[position].value;
  if (partition.size == size) return &partition;
  if (partition.size < size) return Grow(position, size);
  Release(partition.size - size, partition.offset + size);
  partition.size = size;
  Commit();
  return &partition;
}

const PartitionInfo* Monolith::Grow(unsigned int position, unsigned int size) {
  // The old area is too small to serve, so the room must be found elsewhere.
  if (!HasRoom(size)) return &kNoPartition;
  const Key64 key = mPartitions[position].key;
  const PartitionInfo old = mPartitions[position].value;
  if (old.size) Release(old.size, old.offset);
  mPartitions.Remove(position);
  PartitionInfo* moved = Allocate(key, size);
  ++mRevision;
  // The old bytes stay until the commit: nothing is allocated from them before.
  if (writable) Copy(old.offset, moved->offset, old.size);
  Commit();
  return moved;
}

void Monolith::Copy(unsigned int from, unsigned int to, unsigned int size) {
  unsigned char block[kCopyBlock];
  for (unsigned int done = 0; done < size;) {
    const unsigned int count = std::min(kCopyBlock, size - done);
    mFile->SetPosition(std::uint64_t{from} + done);
    mFile->Read(block, count);
    WriteAt(std::uint64_t{to} + done, block, count);
    done += count;
  }
}

bool Monolith::HasRoom(unsigned int size) const {
  // The commit that lists the partition needs room for an index area too,
  // which may have to go to the end of the file.
  const std::uint64_t appended = FindFree(size) < mFree.GetSize() ? 0 : size;
  return mFile->GetSize() + appended + IndexCapacity(kPartitionEntrySize) <= kLargest;
}

PartitionInfo* Monolith::Allocate(Key64 key, unsigned int size) {
  if (!HasRoom(size)) return nullptr;
  PartitionInfo& partition = *mPartitions.Insert(key, PartitionInfo{0, size});
  // The smallest area that fits; of equal sizes the one listed last. A
  // claimed one is skipped: Grow copies into the area before the commit.
  const unsigned int fitting = FindFree(size);
  if (fitting < mFree.GetSize()) {
    const unsigned int areaSize = mFree[fitting].key;
    const unsigned int areaOffset = mFree[fitting].value;
    mFree.Remove(fitting);
    partition.offset = areaOffset;
    if (areaSize > size) ListFree(areaSize - size, areaOffset + size);
    return &partition;
  }
  const std::uint64_t end = mFile->GetSize();
  partition.offset = static_cast<unsigned int>(end);
  // The file covers the new partition at once, so the next one goes after it.
  if (size && writable) WriteAt(end + size - 1, &kZero, 1);
  return &partition;
}

bool Monolith::Remove(Key64 key) {
  const unsigned int position = mPartitions.Search(key);
  if (position == mPartitions.kNotFound) return false;
  const PartitionInfo& partition = mPartitions[position].value;
  if (partition.size) Release(partition.size, partition.offset);
  mPartitions.Remove(position);
  if (writable) ++mRevision;
  Commit();
  return true;
}

void Monolith::Clear() {
  for (const auto& item : mPartitions)
    if (item.value.size) Release(item.value.size, item.value.offset);
  mPartitions.Clear();
  ++mRevision;
}

InStream Monolith::Read(const PartitionInfo* partition) const {
  if (!partition || partition == &kNoPartition) return InStream();
  Reference<System::File> window(new (Vantor::Heap{})
                                     PartitionFile(System::File::CreateRead(*mFile, false), *partition));
  return InStream(std::move(window), partition->size);
}

InStream Monolith::Read(Key64 key) const { return Read(Search(key)); }

OutStream Monolith::Write(const PartitionInfo* partition) {
  // A read-only archive holds only a shared lock: other readers may be
  // reading the very bytes it would write.
  if (!partition || partition == &kNoPartition || !writable) return OutStream();
  ++mRevision;
  Reference<System::File> window(new (Vantor::Heap{})
                                     PartitionFile(System::File::CreateWrite(mPath, false), *partition));
  return OutStream(std::move(window));
}

OutStream Monolith::Write(Key64 key) { return Write(Search(key)); }

void Monolith::Commit() {
  if (!writable) return;
  if (WriteIndex()) WriteHeader();
}

bool Monolith::WriteIndex() {
  // Never where the header on the disk points, nor over anything it still
  // uses: until the new header is written, a crash leaves the old header
  // with its index and its partitions whole.
  const std::uint64_t capacity = IndexCapacity(0);
  const unsigned int fitting = FindFree(capacity);
  if (fitting == mFree.GetSize() && mFile->GetSize() + capacity > kLargest) {
    Log("archive index would pass 4 GiB, not committed:", mPath);
    return false;
  }
  const unsigned int offset = TakeIndexArea(fitting, static_cast<unsigned int>(capacity));
  if (mIndexCapacity) Release(mIndexCapacity, mIndexOffset);
  mIndexOffset = offset;
  mIndexCapacity = static_cast<unsigned int>(capacity);
  StoreIndex();
  return true;
}

std::uint64_t Monolith::IndexCapacity(unsigned int extra) const {
  // Moving the index lists its old area: one free entry more.
  const std::uint64_t length = 2 * kCountSize + std::uint64_t{kPartitionEntrySize} * mPartitions.GetSize() +
                               std::uint64_t{kFreeEntrySize} * mFree.GetSize() + extra +
                               (mIndexCapacity ? kFreeEntrySize : 0);
  std::uint64_t capacity = mIndexCapacity ? mIndexCapacity : kNewCapacity;
  while (capacity < length) capacity *= 2;
  return capacity;
}

unsigned int Monolith::TakeIndexArea(unsigned int fitting, unsigned int capacity) {
  if (fitting == mFree.GetSize()) {
    const std::uint64_t end = mFile->GetSize();
    WriteAt(end + capacity - 1, &kZero, 1);
    return static_cast<unsigned int>(end);
  }
  const unsigned int areaSize = mFree[fitting].key;
  const unsigned int areaOffset = mFree[fitting].value;
  mFree.Remove(fitting);
  if (areaSize > capacity) ListFree(areaSize - capacity, areaOffset + capacity);
  return areaOffset;
}

void Monolith::StoreIndex() {
  const Array<unsigned char> index = EncodeIndex();
  WriteAt(mIndexOffset, index.GetData(), index.GetSize());
  mFile->Sync();
}

void Monolith::WriteHeader() {
  Array<unsigned char> header;
  Data::Encoder encoder(header);
  Data::Detail::EncodeArgumentsR(encoder, kHeader, Private::kVersion, mRevision, mClientHeader, mIndexOffset,
                                 mIndexCapacity);
  WriteAt(0, header.GetData(), header.GetSize());
  mFile->Sync();
  // The header now lists every released area as free.
  mClaimed.Clear();
}

Array<unsigned char> Monolith::EncodeIndex() const {
  Array<unsigned char> bytes;
  Data::Encoder encoder(bytes);
  Data::Encode(encoder, mPartitions.GetSize());
  for (const auto& item : mPartitions)
    Data::Detail::EncodeArgumentsR(encoder, item.key, item.value.offset, item.value.size);
  Data::Encode(encoder, mFree.GetSize());
  for (const auto& item : mFree) Data::Detail::EncodeArgumentsR(encoder, item.key, item.value);
  return bytes;
}

void Monolith::ListFree(unsigned int size, unsigned int offset) { mFree.Insert(size, offset); }

void Monolith::Release(unsigned int size, unsigned int offset) {
  ListFree(size, offset);
  mClaimed.Append({offset, std::uint64_t{offset} + size});
}

unsigned int Monolith::FindFree(std::uint64_t size) const {
  if (size > kLargest) return mFree.GetSize();
  unsigned int position = mFree.InsertionPoint(static_cast<unsigned int>(size));
  while (position < mFree.GetSize() && IsClaimed(mFree[position].key, mFree[position].value)) ++position;
  return position;
}

bool Monolith::IsClaimed(unsigned int size, unsigned int offset) const {
  const std::uint64_t end = std::uint64_t{offset} + size;
  return std::any_of(mClaimed.begin(), mClaimed.end(),
                     [&](const Area& area) { return area.offset < end && offset < area.end; });
}

void Monolith::WriteAt(std::uint64_t offset, const void* bytes, unsigned int count) {
  mFile->SetPosition(offset);
  mFile->Write(bytes, count);
}

std::uint64_t Monolith::GetSize() const { return mFile->GetSize(); }

}  // namespace Vantor::File
