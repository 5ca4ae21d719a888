#include "audio/dsp/SampleReaders.h"

#include <algorithm>
#include <cstring>

namespace DSP::Detail {

namespace {

using ByteArray = Vantor::ObjectOf<Vantor::Array<unsigned char>>;

/// What one block of decoding reads: small enough to stay in the cache
/// between the read and the decoder, large enough that reads are few.
constexpr unsigned int kBlockBytes = 64 * 1024;

Bytes FindBytes(Vantor::Data::Dynamic& file, Vantor::Key32 key) {
  const ByteArray* bytes = Vantor::Data::Detail::Setter<ByteArray>::Get(file, key);
  return bytes ? bytes->GetValue().GetView() : Bytes();
}

}  // namespace

Bytes ParsedChunks::Find(unsigned int id) {
  // Chunks are filed under their raw id, not under a hashed name.
  return FindBytes(mFile, Vantor::Key32(id));
}

Bytes ParsedChunks::Head(unsigned int id, unsigned int count) {
  const Bytes bytes = Find(id);
  return Bytes(bytes.GetData(), std::min(bytes.GetSize(), count));
}

void ParsedChunks::Decode(unsigned int id, std::uint64_t offset, const Frames& frames) {
  frames.decode(Find(id).GetData() + offset, frames.planes, frames.count, frames.channels);
}

const Vantor::File::Detail::RIFF::ChunkInfo* FileChunks::Listed(unsigned int id) const noexcept {
  const auto& listed = mListing.GetChunks();
  for (unsigned int i = listed.GetSize(); i-- > 0;)
    if (listed[i].id == id) return &listed[i];
  return nullptr;
}

Bytes FileChunks::Read(ReadChunks& read, unsigned int id, unsigned int count) {
  const auto* chunk = Listed(id);
  if (!chunk) return Bytes();
  auto [entry, added] = read.try_emplace(id);
  if (added) mListing.ReadChunk({chunk->id, chunk->offset, std::min(chunk->size, count)}, entry->second);
  return entry->second.GetView();
}

std::uint64_t FileChunks::GetSize(unsigned int id) {
  const auto* chunk = Listed(id);
  return chunk ? chunk->size : 0;
}

void FileChunks::Decode(unsigned int id, std::uint64_t offset, const Frames& frames) {
  const auto* chunk = Listed(id);
  if (!chunk || frames.count == 0) return;
  const unsigned int blockFrames = std::max(kBlockBytes / frames.frameBytes, 1u);
  Vantor::Array<unsigned char> block;
  block.SetSizeForOverwrite(std::min(blockFrames, frames.count) * frames.frameBytes);
  float* planes[Sample::kMaxChannels];
  std::copy(frames.planes, frames.planes + frames.channels, planes);
  mFile.SetPosition(chunk->offset + offset);
  for (unsigned int done = 0; done < frames.count;) {
    const unsigned int count = std::min(blockFrames, frames.count - done);
    const unsigned int bytes = count * frames.frameBytes;
    const unsigned int read = mFile.Read(block.GetData(), bytes);
    // The file shrank since it was listed: what is missing decodes as zeros.
    if (read < bytes) std::memset(block.GetData() + read, 0, bytes - read);
    frames.decode(block.GetData(), planes, count, frames.channels);
    for (unsigned int c = 0; c < frames.channels; ++c) planes[c] += count;
    done += count;
  }
}

}  // namespace DSP::Detail
