#include "framework/core/file/RIFF.h"

#include "framework/core/ByteOrder.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/file/Log.h"
#include "framework/core/file/MemoryReader.h"
#include "framework/system/DebugPrint.h"

#include <cstring>

namespace Vantor::File::Detail {

namespace {

constexpr unsigned int kHeaderSize = 12;
constexpr unsigned int kChunkHeaderSize = 8;
/// Container sizes, positions and chunk sizes are 32-bit fields.
constexpr std::uint64_t kLargest = 0xFFFFFFFFu;

using ByteArray = ObjectOf<Array<unsigned char>>;

unsigned int LoadWord(const unsigned char* bytes) noexcept {
  return Vantor::Detail::LoadLittleEndian<unsigned int>(bytes);
}

unsigned int ByteArrayType() noexcept { return Vantor::Detail::TypeIndexOf<ByteArray>(); }

Address ChunkAddress(unsigned int id) noexcept { return Address(ByteArrayType(), Key32(id)); }

/// Where the form type goes: a hashed name, unlike the raw chunk ids.
Address TypeAddress() noexcept { return Address(ByteArrayType(), Key32("type")); }

ByteArray* NewByteArray(Vantor::Detail::Allocator& allocator) { return new (Vantor::Heap(allocator)) ByteArray(); }

/// The byte array at address, made and stored when there is none.
ByteArray& AquireByteArray(Data::Dynamic& target, Address address) {
  Object* found = nullptr;
  target.OnQueryObject(address, found);
  if (found && found->IsA<ByteArray>()) return *static_cast<ByteArray*>(found);
  Reference<Object> made(NewByteArray(target.GetEntries().GetAllocator()));
  ByteArray& bytes = *static_cast<ByteArray*>(made.Get());
  target.OnStoreObject(address, made);
  return bytes;
}

}  // namespace

RIFF::RIFF(System::File& file, std::uint64_t count) : mFile(file) {
  if (count < kHeaderSize) return;
  const std::uint64_t start = mFile->GetPosition();
  const std::uint64_t size = mFile->GetSize();
  // The count may claim more than the file holds; every chunk size is checked
  // against what is really there before anything is read or allocated.
  if (start > size || size - start < kHeaderSize) return;
  unsigned char header[kHeaderSize];
  if (mFile->Read(header, kHeaderSize) != kHeaderSize) return;
  const unsigned int id = LoadWord(header);
  if (id == ChunkId("FORM"))
    mBigEndian = true;
  else if (id != ChunkId("RIFF"))
    return;
  mRecognised = true;
  mType = LoadWord(header + 8);
  std::uint64_t end = start + (count < size - start ? count : size - start);
  if (end > kLargest) end = kLargest;
  ListChunks(start + kHeaderSize, end);
}

void RIFF::ListChunks(std::uint64_t position, std::uint64_t end) {
  // 64-bit arithmetic throughout, so neither a size near 4 GiB nor its pad
  // byte can wrap the scan back into the file.
  // A chunk may be empty, also the last one: its header alone is a chunk.
  while (position < end && end - position >= kChunkHeaderSize) {
    unsigned char header[kChunkHeaderSize];
    mFile->SetPosition(position);
    if (mFile->Read(header, kChunkHeaderSize) != kChunkHeaderSize) return;
    const unsigned int id = LoadWord(header);
    unsigned int size = LoadWord(header + 4);
    if (mBigEndian) size = __builtin_bswap32(size);
    const std::uint64_t data = position + kChunkHeaderSize;
    if (size > end - data) return;
    mChunks.Append({id, static_cast<unsigned int>(data), size});
    position = data + size + (size & 1);
  }
}

void RIFF::ReadChunk(const ChunkInfo& chunk, Array<unsigned char>& bytes) {
  const std::uint64_t size = mFile->GetSize();
  if (chunk.offset > size || chunk.size > size - chunk.offset) {
    bytes.Clear();
    return;
  }
  mFile->SetPosition(chunk.offset);
  // Not filled first: the read overwrites every byte, and a short one (the
  // file shrank since it was listed) leaves zeros after what arrived.
  bytes.SetSizeForOverwrite(chunk.size);
  const unsigned int read = mFile->Read(bytes.GetData(), chunk.size);
  if (read < chunk.size) std::memset(bytes.GetData() + read, 0, chunk.size - read);
}

void RIFF::Unpack(Data::Dynamic& target) {
  for (const ChunkInfo& chunk : mChunks) ReadChunk(chunk, AquireByteArray(target, ChunkAddress(chunk.id)).GetValue());

  Reference<Object> type(NewByteArray(target.GetEntries().GetAllocator()));
  Array<unsigned char>& typeBytes = static_cast<ByteArray*>(type.Get())->GetValue();
  typeBytes = {static_cast<unsigned char>(mType), static_cast<unsigned char>(mType >> 8),
               static_cast<unsigned char>(mType >> 16), static_cast<unsigned char>(mType >> 24)};
  target.OnStoreObject(TypeAddress(), type);
}

RIFF_Writer::Chunk::Chunk(RIFF_Writer& writer, unsigned int id) : mWriter(&writer) {
  // The null writer is shared: it never takes a chunk of its own.
  if (&writer == Vantor::Detail::NullInstance<RIFF_Writer>::instance) return;
  if (writer.mFinished) {
    writer.Lose();
    return;
  }
  writer.SetCurrentChunk(*this);
  mStart = static_cast<unsigned int>(writer.mFile->GetPosition());
  writer.PutWord(id);
  writer.PutWord(0);
  mOpen = true;
}

void RIFF_Writer::Chunk::Write(const void* bytes, unsigned int count) {
  if (count == 0) return;
  if (!mOpen) {
    mWriter->Lose();
    return;
  }
  // What the container size would be once this chunk closes with its pad byte.
  const std::uint64_t total = std::uint64_t{mWriter->mTotal} + kChunkHeaderSize + mSize + count + 1;
  if (total > kLargest - kChunkHeaderSize) {
    Debug::Detail::Print(log, Debug::kLogFailure, "chunk file would pass 4 GiB; write dropped");
    mWriter->Lose();
    return;
  }
  mWriter->Put(bytes, count);
  mSize += count;
}

void RIFF_Writer::Chunk::Close() {
  if (!mOpen) return;
  mOpen = false;
  const unsigned int pad = mSize & 1;
  if (pad) {
    const unsigned char zero = 0;
    mWriter->Put(&zero, 1);
  }
  mWriter->Patch(mStart + 4, mSize);
  mWriter->mTotal += kChunkHeaderSize + mSize + pad;
}

RIFF_Writer::RIFF_Writer(WStringView path, unsigned int formType) : mFile(System::File::CreateWrite(path, true)) {
  mComplete = mFile->IsWritable();
  mFile->SetPosition(0);
  mFile->Truncate();
  PutWord(ChunkId("RIFF"));
  PutWord(0);
  PutWord(formType);
  mTotal = 4;
}

RIFF_Writer::~RIFF_Writer() { Finish(); }

bool RIFF_Writer::Finish() {
  if (mFinished || this == Vantor::Detail::NullInstance<RIFF_Writer>::instance) return mComplete;
  SetCurrentChunk(*Vantor::Detail::NullInstance<Chunk>::instance);
  Patch(4, mTotal);
  mFinished = true;
  return mComplete;
}

void RIFF_Writer::Lose() noexcept {
  // The shared null writer stays as it is: it was never complete, and every
  // thread may write through it.
  if (this != Vantor::Detail::NullInstance<RIFF_Writer>::instance) mComplete = false;
}

void RIFF_Writer::Put(const void* bytes, unsigned int count) {
  // The stream reports no errors, but a write that failed, or stopped
  // short on a full disk, leaves the position short of where it should be.
  const std::uint64_t position = mFile->GetPosition();
  mFile->Write(bytes, count);
  if (mFile->GetPosition() != position + count) Lose();
}

void RIFF_Writer::PutWord(unsigned int value) {
  unsigned char bytes[4];
  Vantor::Detail::StoreLittleEndian(bytes, value);
  Put(bytes, sizeof bytes);
}

void RIFF_Writer::Patch(std::uint64_t position, unsigned int value) {
  const std::uint64_t end = mFile->GetPosition();
  mFile->SetPosition(position);
  PutWord(value);
  mFile->SetPosition(end);
}

void RIFF_Writer::SetCurrentChunk(Chunk& chunk) {
  // Closed here rather than when the last reference goes: a caller still
  // holding the chunk would otherwise pad and patch it in the middle of the
  // next one.
  mChunk->Close();
  mChunk = &chunk;
}

bool RIFFImpl::SupportsType(unsigned int typeIndex) const { return typeIndex == ByteArrayType(); }

void RIFFImpl::OnReset(Data::Dynamic& target) const {
  target.OnRemoveObject(TypeAddress());
  target.RemoveAll(ByteArrayType());
}

bool RIFFImpl::OnUnpack(ArrayViewOfType<const unsigned char> bytes, Data::Dynamic& target, const ErrorHandler&) const {
  InStream stream = ReadMemory(bytes);
  RIFF reader(*stream.file, stream.remaining);
  reader.Unpack(target);
  return reader.Status();
}

bool RIFFImpl::OnPack(Data::Dynamic&, Array<unsigned char>&) const { return false; }

namespace {

constinit const RIFFImpl gRIFF;

}  // namespace

}  // namespace Vantor::File::Detail

namespace Vantor::File {

const Format& kRIFF = Detail::gRIFF;

}  // namespace Vantor::File
