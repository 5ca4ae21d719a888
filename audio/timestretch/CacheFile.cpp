/*
 * Turns a packed analysis into the bytes of a cache file and parses such bytes back. Writing
 * encodes the payload, compresses it and puts the header in front; reading undoes this and then
 * checks the row counts against the flags. Records hold no row numbers: a flag means "take the
 * next row", so the order of records and rows is all that ties them together.
 */
#include "audio/timestretch/CacheFile.h"

#include "framework/core/Compression.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/file/WholeFile.h"

#include <cstring>

namespace Chrona {

namespace {

constexpr std::uint32_t kMagic = 0x965D8EFA;
constexpr unsigned int kHeaderSize = sizeof(CacheHeader);
constexpr double kMiB = 1048576.0;
/// The entries of one reset row and the gains of one channel's row, for the library's 2048 points.
constexpr unsigned int kResetRowSize = 2048 / 8;
// This is 512 gains per channel, so a stereo record with gains of its own takes 1024.
constexpr unsigned int kGainRowSize = 2048 / 4;

Vantor::Array<unsigned char> EncodePayload(const FftAnalysis& analysis) {
  namespace Data = Vantor::Data;
  Vantor::Array<unsigned char> payload;
  Data::Encoder encoder(payload);
  Data::Encode(encoder, Vantor::ArrayViewOfType<const std::uint16_t>(analysis.resetRows.GetData(),
                                                                     analysis.resetRows.GetSize()));
  Data::Encode(encoder, Vantor::ArrayViewOfType<const float>(analysis.gainRows.GetData(), analysis.gainRows.GetSize()));
  // Comparison starts from the silent row, so leading records that still point at it store no row.
  // Records pointing at silent, A, A, B get the reset flags 0, 1, 0, 1.
  const std::uint16_t* previous = analysis.silentResetRow.GetData();
  const float* unity = analysis.unityGains.GetData();
  for (const AnalysisFrame& frame : analysis.frames) {
    const std::uint8_t flags = (frame.resetRow != previous ? kNewResetRow : 0) | (frame.gains != unity ? kOwnGains : 0);
    Data::Encode(encoder, flags);
    Data::Encode(encoder, frame.lastFullReset);
    previous = frame.resetRow;
  }
  if (encoder.IsFailed()) payload.Clear();
  return payload;
}

}  // namespace

Vantor::Array<unsigned char> MakeCacheImage(const FftAnalysis& analysis, const CacheHeader& header) {
  const Vantor::Array<unsigned char> payload = EncodePayload(analysis);
  if (payload.Empty()) return {};
  const Vantor::Array<unsigned char> block =
      Vantor::Data::Compress(Vantor::Data::kLZO, {payload.GetData(), payload.GetSize()});
  if (block.Empty()) return {};
  Vantor::Array<unsigned char> image;
  image.SetSizeForOverwrite(kHeaderSize + block.GetSize());
  std::memcpy(image.GetData(), header.data(), kHeaderSize);
  std::memcpy(image.GetData() + kHeaderSize, block.GetData(), block.GetSize());
  return image;
}

void WriteCacheFile(FftAnalysis& analysis, const CacheHeader& header, Vantor::WStringView path) {
  const Vantor::Array<unsigned char> image = MakeCacheImage(analysis, header);
  if (image.Empty()) return;
  // Recorded before the save, so the size counts even if the save fails.
  analysis.cachedSizeProfiler.Record(static_cast<double>(image.GetSize()) / kMiB);
  [[maybe_unused]] const bool saved = Vantor::File::Save(path, {image.GetData(), image.GetSize()});
}

bool ReadCacheImage(Vantor::ArrayViewOfType<const unsigned char> image, CacheContents& contents) {
  namespace Data = Vantor::Data;
  // Header and length word make 20 bytes, the least that the two copies below read.
  if (image.GetSize() < kHeaderSize + sizeof(std::uint32_t)) return false;
  std::memcpy(contents.header.data(), image.GetData(), kHeaderSize);
  // The length word is part of the block: it is copied out here, yet Decompress still gets it.
  std::memcpy(&contents.payloadSize, image.GetData() + kHeaderSize, sizeof(std::uint32_t));
  if (contents.header[0] != kMagic) return false;
  const Vantor::Array<unsigned char> payload =
      Data::Decompress(Data::kLZO, {image.GetData() + kHeaderSize, image.GetSize() - kHeaderSize});
  if (payload.Empty()) return false;
  Data::Decoder decoder({payload.GetData(), payload.GetSize()});
  Data::Decode(decoder, contents.resetRows);
  Data::Decode(decoder, contents.gainRows);
  // A record takes 3 bytes, one of flags and two of last full reset, so 567 remaining bytes give
  // 189 records.
  if (decoder.IsFailed() || decoder.GetRemaining() % 3 != 0) return false;
  contents.records = Vantor::Array<CacheContents::Record>(static_cast<unsigned int>(decoder.GetRemaining() / 3));
  unsigned int newRows = 0, ownRows = 0;
  for (CacheContents::Record& record : contents.records) {
    Data::Decode(decoder, record.flags);
    Data::Decode(decoder, record.lastFullReset);
    if ((record.flags & ~(kNewResetRow | kOwnGains)) != 0) return false;
    newRows += (record.flags & kNewResetRow) != 0;
    ownRows += (record.flags & kOwnGains) != 0;
  }
  // The channel count is not stored, so both layouts pass: 3 own rows fit 1536 gains (mono) or
  // 3072 (stereo). The products are 64-bit so that large counts cannot wrap into a match.
  const std::uint64_t gains = contents.gainRows.GetSize();
  const bool gainsFit =
      gains == std::uint64_t{ownRows} * kGainRowSize || gains == std::uint64_t{ownRows} * 2 * kGainRowSize;
  return !decoder.IsFailed() && contents.resetRows.GetSize() == std::uint64_t{newRows} * kResetRowSize && gainsFit;
}

}  // namespace Chrona
