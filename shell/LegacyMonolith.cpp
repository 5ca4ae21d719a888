/*
 * Keeps named blocks of bytes in one file, behind a 32-byte header and a table that says where
 * they lie. The constructor runs Open, which reads the table, creates a new one or refuses the
 * file; the resulting mStatus, together with mWritable, decides through CanWrite whether later
 * changes are allowed. Partition data reaches the file during WritePartition, but the table
 * changes only in mNamed and mFree until the destructor's Close encodes it. Space passes between
 * those two sequences: Aquire takes it from mFree, RemovePartition and Clear hand it back.
 */
#include "shell/LegacyMonolith.h"

#include "framework/core/file/Log.h"
#include "framework/core/file/Path.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Files.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace ORV {

using Vantor::Array;
using Vantor::WString;
using Vantor::WStringView;
using Vantor::File::InStream;
namespace Data = Vantor::Data;
namespace System = Vantor::System;

// Ties the literal locator id in the header to the text it is derived from; a change to either one
// alone stops the build.
static_assert(Vantor::Key32("Monolith") == LegacyMonolith::kLocatorKey);

namespace {

constexpr unsigned int kHeaderSize = 32;
constexpr unsigned int kNewTableOffset = kHeaderSize;
constexpr unsigned int kNewTableCapacity = 1024;
constexpr unsigned int kRecordSize = 16;
/// A named entry takes at least its name's count, its zero unit and its record.
constexpr unsigned int kMinNamedEntry = 4 + 2 + kRecordSize;
constexpr unsigned int kFreeEntry = 4 + kRecordSize;
constexpr unsigned int kCopyBlock = 1024;
/// Offsets, capacities and sizes are 32-bit: nothing may end past this.
constexpr std::uint64_t kLargest = 0xFFFFFFFFu;
constexpr unsigned char kZeros[kCopyBlock] = {};

/// Appends in stored order where that keeps the order (equal keys stay as
/// stored), inserts otherwise.
template <class S, class K, class V>
void Add(S& sequence, K&& key, const V& value) {
  // Version 0 names can change order when their strokes are corrected. Stored as aZ, a\b they
  // become aZ, a/b, and since "/" sorts before "Z" the second one has to be inserted, not pushed.
  // Searches rely on the sorted order.
  if (sequence.Empty() || !(key < sequence[sequence.GetSize() - 1].key))
    sequence.Push(std::forward<K>(key), value);
  else
    sequence.Insert(std::forward<K>(key), value);
}

}  // namespace

void LegacyMonolith::Partition::Encode(Data::Encoder& encoder) const {
  // The order of these four words is the file format: 16 bytes, which kRecordSize counts on.
  // Decode must name them in the same order.
  Data::Detail::EncodeArgumentsR(encoder, offset, capacity, size, visible);
}

void LegacyMonolith::Partition::Decode(Data::Decoder& decoder) {
  Data::Detail::DecodeArgumentsR(decoder, offset, capacity, size, visible);
}

template <unsigned int V>
bool LegacyMonolith::DecodePartitions(Data::Decoder& decoder, NamedTable& table) {
  table.Clear();
  const unsigned int count = Data::Detail::DecodeCount(decoder, kMinNamedEntry);
  for (unsigned int i = 0; i < count && !decoder.IsFailed(); ++i) {
    Data::Legacy<WString> name;
    Partition partition;
    Data::Detail::DecodeArgumentsR(decoder, name, partition);
    // Leaves before a half-read entry can enter the table.
    if (decoder.IsFailed()) break;
    if constexpr (V == 0) {
      // Version 0 wrote Windows paths and had no hidden partitions.
      Add(table, Vantor::File::CorrectStroke(name), Partition{partition.offset, partition.capacity, partition.size, 1});
    } else {
      Add(table, static_cast<WString&&>(name), partition);
    }
  }
  return !decoder.IsFailed();
}

// The position is the version number, so a new version goes at the end; ReadTable checks the range
// before it indexes.
const LegacyMonolith::DecodePartitionsFunction LegacyMonolith::st_decodepartitionfns[2] = {&DecodePartitions<0>,
                                                                                           &DecodePartitions<1>};

LegacyMonolith::LegacyMonolith(WStringView path, bool writable)
    : Locator(kLocatorKey), mPath(path), mWritable(writable) {
  // Partitions carry no time of their own, so OnOpen reports this one for them.
  System::GetFileTime(mPath, mTime);
  mFile = writable ? System::File::CreateWrite(mPath, false) : System::File::CreateRead(mPath, true);
  Open();
}

LegacyMonolith::~LegacyMonolith() { Close(); }

void LegacyMonolith::Open() {
  const std::uint64_t fileSize = mFile->GetSize();
  // Zeroed because a file of 9 to 31 bytes fills only part of it.
  unsigned char header[kHeaderSize] = {};
  if (fileSize > sizeof kHeader) {
    mFile->SetPosition(0);
    mFile->Read(header, sizeof header);
  }
  // Once the magic matches, the file is never replaced: it is either read whole or refused. Only a
  // file without the magic can reach Create.
  if (fileSize > sizeof kHeader && std::memcmp(header, kHeader, sizeof kHeader) == 0) {
    unsigned int version = 0;
    // The 24 bytes after the magic hold the version, the header value and the four words of the
    // table record.
    Data::Decoder decoder(header + sizeof kHeader, header + kHeaderSize);
    Data::Detail::DecodeArgumentsR(decoder, version, mHeader, mTable);
    mStatus = fileSize >= kHeaderSize && ReadTable(fileSize, version);
    if (!mStatus) Refuse();
    return;
  }
  if (mWritable) Create();
}

bool LegacyMonolith::ReadTable(std::uint64_t fileSize, unsigned int version) {
  if (version >= std::size(st_decodepartitionfns)) return false;
  // Added in 64 bits, because a 32-bit sum could wrap: offset 0xFFFFFFF0 plus size 0x20 would come
  // out as 0x10 and pass.
  if (std::uint64_t{mTable.offset} + mTable.size > fileSize) return false;
  if (mTable.size > Vantor::Detail::ArrayCore::kMaxSize) return false;
  Array<unsigned char> bytes(mTable.size);
  mFile->SetPosition(mTable.offset);
  if (mFile->Read(bytes.GetData(), mTable.size) != mTable.size) return false;
  Data::Decoder decoder(bytes.GetView());
  if (!st_decodepartitionfns[version](decoder, mNamed)) return false;
  // The free blocks follow directly in the same decoder, so the named reader has to stop exactly
  // behind its last entry.
  const unsigned int count = Data::Detail::DecodeCount(decoder, kFreeEntry);
  for (unsigned int i = 0; i < count && !decoder.IsFailed(); ++i) {
    unsigned int capacity = 0;
    Partition block;
    Data::Detail::DecodeArgumentsR(decoder, capacity, block);
    if (!decoder.IsFailed()) Add(mFree, capacity, block);
  }
  return !decoder.IsFailed();
}

void LegacyMonolith::Refuse() {
  Vantor::Debug::Detail::Print(Vantor::File::log, Vantor::Debug::kLogFailure, "damaged container, left as it is:",
                               mPath);
  // With the status false CanWrite fails, so Close leaves the file alone. Clearing both lists
  // drops entries read before the damage was met.
  mStatus = false;
  mNamed.Clear();
  mFree.Clear();
}

void LegacyMonolith::Create() {
  mHeader = 0;
  mTable = Partition{kNewTableOffset, kNewTableCapacity, 0, 0};
  // The empty table encodes to 8 bytes, two zero counts, so WriteTable adds 1016 zeros to fill the
  // 1024 reserved.
  const Array<unsigned char> encoded = EncodeTable();
  mTable.size = encoded.GetSize();
  WriteTable(encoded);
  mFile->Sync();
  mStatus = mFile->Status();
}

void LegacyMonolith::Close() {
  if (!CanWrite()) return;
  Array<unsigned char> encoded = EncodeTable();
  // MoveTable runs only when the table has outgrown its place, and it replaces encoded, since
  // moving changes the free list. The size must therefore be taken after it.
  if (mTable.capacity < encoded.GetSize() && !MoveTable(encoded)) {
    Vantor::Debug::Detail::Print(Vantor::File::log, Vantor::Debug::kLogFailure,
                                 "container table would pass 4 GiB, not written:", mPath);
    return;
  }
  mTable.size = encoded.GetSize();
  WriteTable(encoded);
  mFile->Sync();
}

bool LegacyMonolith::MoveTable(Array<unsigned char>& encoded) {
  const Partition old = mTable;
  // The old place is freed before the search but cannot be chosen again: its capacity is below the
  // size looked for.
  mFree.Insert(old.capacity, old);
  const unsigned int fitting = FindFree(encoded.GetSize());
  if (fitting < mFree.GetSize()) {
    mTable.offset = mFree[fitting].value.offset;
    mTable.capacity = mFree[fitting].key;
    mFree.Remove(fitting);
    // One block in, one out: the encoding keeps its length.
    encoded = EncodeTable();
    return true;
  }
  // Here the free list has grown by the old place, so the table is 20 bytes longer than the one
  // passed in.
  encoded = EncodeTable();
  mFile->Sync();
  const std::uint64_t end = mFile->GetSize();
  // Doubling leaves room to grow: a table of 1120 bytes reserves 2240, so later closes can rewrite
  // it in place.
  const std::uint64_t capacity = std::uint64_t{encoded.GetSize()} * 2;
  if (end + capacity > kLargest) return false;
  mTable.offset = static_cast<unsigned int>(end);
  mTable.capacity = static_cast<unsigned int>(capacity);
  return true;
}

// Writes the header from mTable, so the caller sets offset, capacity and size first.
void LegacyMonolith::WriteTable(const Array<unsigned char>& encoded) {
  Array<unsigned char> header;
  Data::Encoder encoder(header);
  encoder.Write(kHeader, sizeof kHeader);
  Data::Detail::EncodeArgumentsR(encoder, st_version, mHeader, mTable);
  mFile->SetPosition(0);
  mFile->Write(header.GetData(), header.GetSize());
  mFile->SetPosition(mTable.offset);
  mFile->Write(encoded.GetData(), encoded.GetSize());
  // Needs a capacity of at least the encoded size, or the unsigned difference would wrap. Filling
  // the whole capacity also makes the file cover the reserved space, so a partition added at the
  // end of the file lies behind it.
  for (unsigned int left = mTable.capacity - encoded.GetSize(); left > 0;) {
    const unsigned int count = std::min(left, kCopyBlock);
    mFile->Write(kZeros, count);
    left -= count;
  }
}

// Writes what ReadTable reads, in the same order: the named count and entries, then the free list.
Array<unsigned char> LegacyMonolith::EncodeTable() const {
  Array<unsigned char> bytes;
  Data::Encoder encoder(bytes);
  Data::Encode(encoder, mNamed.GetSize());
  for (const auto& entry : mNamed) {
    Data::Detail::EncodeLegacyText(encoder, entry.key.GetView());
    entry.value.Encode(encoder);
  }
  Data::Encode(encoder, mFree);
  return bytes;
}

int LegacyMonolith::Search(WStringView name) const {
  const unsigned int position = mNamed.Search(name);
  return position == NamedTable::kNotFound ? -1 : static_cast<int>(position);
}

InStream LegacyMonolith::OpenPartition(WStringView name) const {
  const Partition* partition = mNamed.SearchValue(name, nullptr);
  return partition ? Stream(*partition) : InStream();
}

InStream LegacyMonolith::OpenPartition(unsigned int index) const {
  return index < mNamed.GetSize() ? Stream(mNamed[index].value) : InStream();
}

// The separate handle keeps a reader's position apart from the one the writing methods set on
// mFile. The stream ends at the partition's size, not at its capacity.
InStream LegacyMonolith::Stream(const Partition& partition) const {
  Vantor::Reference<System::File> file = System::File::CreateRead(*mFile, true);
  file->SetPosition(partition.offset);
  return InStream(std::move(file), partition.size);
}

bool LegacyMonolith::WritePartition(WStringView name, InStream& source, bool visible) {
  // Checked before the cast below, which would cut a longer source down to its low 32 bits.
  if (source.remaining > kLargest) return false;
  const Partition* partition = Aquire(name, static_cast<unsigned int>(source.remaining), visible);
  if (!partition) return false;
  unsigned char block[kCopyBlock];
  mFile->SetPosition(partition->offset);
  for (unsigned int left = partition->size; left > 0;) {
    const unsigned int count = std::min(left, kCopyBlock);
    // A source that ends early leaves zeros: the space is claimed either way.
    const unsigned int read = source.Read(block, count);
    std::memset(block + read, 0, count - read);
    mFile->Write(block, count);
    left -= count;
  }
  mFile->Sync();
  return true;
}

bool LegacyMonolith::WritePartition(WStringView name, Vantor::ArrayViewOfType<const unsigned char> bytes,
                                    bool visible) {
  const Partition* partition = Aquire(name, bytes.GetSize(), visible);
  if (!partition) return false;
  mFile->SetPosition(partition->offset);
  mFile->Write(bytes.GetData(), bytes.GetSize());
  mFile->Sync();
  return true;
}

const LegacyMonolith::Partition* LegacyMonolith::Aquire(WStringView name, unsigned int size, bool visible) {
  if (!CanWrite()) return nullptr;
  // Has to come before RemovePartition, so that a refusal leaves the old partition of that name in
  // place.
  if (!HasRoom(name, size)) {
    Vantor::Debug::Detail::Print(Vantor::File::log, Vantor::Debug::kLogFailure,
                                 "container would pass 4 GiB, partition not written:", mPath);
    return nullptr;
  }
  RemovePartition(name);
  // The reference points into mNamed, so nothing may be added to or removed from that table while
  // it is in use. The same holds for the pointer returned to the caller.
  Partition& partition = *mNamed.Insert(WString(name), Partition{});
  const unsigned int fitting = FindFree(size);
  if (fitting < mFree.GetSize()) {
    // A block is taken whole, never split.
    partition.offset = mFree[fitting].value.offset;
    // Keeps the block's full capacity: 100 bytes put into a block of 4096 get capacity 4096 and
    // size 100, and removal later frees all 4096.
    partition.capacity = mFree[fitting].key;
    mFree.Remove(fitting);
  } else {
    mFile->Sync();
    partition.offset = static_cast<unsigned int>(mFile->GetSize());
    partition.capacity = size;
    // The file covers the partition at once, so the next one goes after it
    // even when this one's data comes up short.
    if (size) {
      // Writing the last byte is enough to extend the file: 100 bytes claimed at offset 1056 put a
      // zero at 1155, and the file is then 1156 bytes long. A size of zero is left out, as it has
      // no last byte.
      mFile->SetPosition(std::uint64_t{partition.offset} + size - 1);
      mFile->Write(kZeros, 1);
    }
  }
  partition.size = size;
  partition.visible = visible ? 1 : 0;
  return &partition;
}

bool LegacyMonolith::HasRoom(WStringView name, std::uint64_t size) const {
  if (FindFree(size) < mFree.GetSize()) return true;
  // The partition's own space joins the free list before the search.
  const Partition* same = mNamed.SearchValue(name, nullptr);
  // A partition rewritten at no more than its old capacity fits even when the file has no room
  // left to grow.
  if (same && same->capacity >= size) return true;
  return mFile->GetSize() + size <= kLargest;
}

// With free capacities 64, 256 and 1024, a size of 100 gives position 1, while 2000 gives 3, the
// list's size, which callers take as no fit.
unsigned int LegacyMonolith::FindFree(std::uint64_t size) const {
  if (size > kLargest) return mFree.GetSize();
  return mFree.InsertionPoint(static_cast<unsigned int>(size));
}

void LegacyMonolith::RemovePartition(WStringView name) {
  if (!CanWrite()) return;
  const unsigned int position = mNamed.Search(name);
  if (position == NamedTable::kNotFound) return;
  // Copied first, because the entry is gone after Remove. The data bytes stay in the file until
  // the block is used again.
  const Partition partition = mNamed[position].value;
  mNamed.Remove(position);
  mFree.Insert(partition.capacity, partition);
}

void LegacyMonolith::Clear() {
  if (!CanWrite()) return;
  // Only the lists change here: the file keeps its length, and the emptied table is written by
  // Close.
  while (!mNamed.Empty()) {
    const Partition partition = mNamed[mNamed.GetSize() - 1].value;
    mNamed.Remove(mNamed.GetSize() - 1);
    mFree.Insert(partition.capacity, partition);
  }
}

bool LegacyMonolith::OnOpen(WString& path, InStream& stream, std::uint64_t& time) const {
  if (mWritable) return false;
  const Partition* partition = mNamed.SearchValue(path.GetView(), nullptr);
  // Hidden partitions are refused only on this route; OpenPartition opens them by name or index
  // without looking at the flag.
  if (!partition || partition->visible == 0) return false;
  time = mTime;
  stream = Stream(*partition);
  return true;
}

}  // namespace ORV
