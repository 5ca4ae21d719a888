#pragma once

#include "audio/dsp/Decoders.h"
#include "audio/dsp/Sample.h"

#include "framework/core/ArrayView.h"
#include "framework/core/Dynamic.h"
#include "framework/core/file/RIFF.h"

#include <cstdint>
#include <map>

// What the WAV and AIFF readers take from a parsed chunk file (a Dynamic
// holding every top-level chunk as a byte array under its raw id, the
// RIFF/FORM unpacking of the file layer). Offsets count from the start of a
// chunk's data; a chunk shorter than the fields it must have counts as
// missing.
//
// WAV, little-endian:
//
//   chunk    offset  width  field
//   -------  ------  -----  ---------------------------------------------------
//   "fmt "   0       2      format tag: 1 integer PCM, 3 IEEE float, 0xFFFE extensible
//            2       2      channel count
//            4       4      sample rate, Hz
//            14      2      bits per sample (words of whole bytes, rounded up)
//            24      2      extensible only: the sub-format's tag (first field of its GUID)
//   "data"   0       size   interleaved frames
//   "acid"   12      4      number of beats, signed; read from 24 bytes on
//   "smpl"   44      4      first loop's start frame   } read from 60 bytes on
//            48      4      first loop's end frame, inclusive }
//
// AIFF and AIFC, big-endian:
//
//   chunk    offset  width  field
//   -------  ------  -----  ---------------------------------------------------
//   "COMM"   0       2      channel count, signed
//            2       4      frame count
//            6       2      bits per sample, signed (words of whole bytes, rounded up)
//            8       10     sample rate, 80-bit extended: sign and 15-bit exponent
//                           (offset 8), 64-bit mantissa (offset 10)
//            18      4      AIFC only: compression type, "fl32" is the only one read
//   "SSND"   0       4      data offset: frames start at 8 + offset
//            4       4      block size (not read)
//   "INST"   8       2      sustain loop play mode, 0 = no loop
//            10      2      sustain loop begin: a marker id
//            12      2      sustain loop end: a marker id
//   "MARK"   0       2      marker count, then per marker:
//            +0      2        marker id, signed
//            +2      4        position, frames
//            +6      1+n      name as a Pascal string, padded to even length

namespace DSP::Detail {

using Bytes = Vantor::ArrayViewOfType<const unsigned char>;

/// "fmt " format tags.
inline constexpr unsigned int kPCM = 1;
inline constexpr unsigned int kIEEEFloat = 3;
inline constexpr unsigned int kExtensible = 0xFFFE;

/// Chunk sizes below which a chunk counts as missing.
inline constexpr unsigned int kWaveFormatSize = 16;
inline constexpr unsigned int kWaveExtensibleSize = 26;
inline constexpr unsigned int kAcidSize = 24;
inline constexpr unsigned int kSamplerSize = 60;
inline constexpr unsigned int kCommonSize = 18;
inline constexpr unsigned int kCompressedCommonSize = 22;
inline constexpr unsigned int kSoundHeaderSize = 8;
inline constexpr unsigned int kInstrumentSize = 14;

/// Frames to decode: count frames of channels words, frameBytes bytes a
/// frame, by decode into planes.
struct Frames {
  LoadFn decode;
  float* const* planes;
  unsigned int count;
  unsigned int channels;
  unsigned int frameBytes;
};

/// Where the readers take a chunk file's chunks from (ids as ChunkId makes
/// them; of two chunks with one id the later counts, as the file layer's
/// unpacking keeps it): the small chunks as bytes, the sample data decoded
/// where it lies.
class Chunks {
 public:
  /// The bytes of the chunk with id, empty when there is none.
  virtual Bytes Find(unsigned int id) = 0;
  /// The first count bytes of the chunk with id, fewer when it is shorter:
  /// the header of a chunk that holds the sample data.
  virtual Bytes Head(unsigned int id, unsigned int count) = 0;
  /// The size of the chunk with id, 0 when there is none.
  virtual std::uint64_t GetSize(unsigned int id) = 0;
  /// Decodes frames from byte offset of the chunk with id on; the caller has
  /// checked that they lie inside it.
  virtual void Decode(unsigned int id, std::uint64_t offset, const Frames& frames) = 0;

 protected:
  ~Chunks() = default;
};

/// The chunks of a file unpacked whole into a Dynamic (kRIFF's unpacking).
class ParsedChunks final : public Chunks {
 public:
  explicit ParsedChunks(Vantor::Data::Dynamic& file) noexcept : mFile(file) {}

  Bytes Find(unsigned int id) override;
  Bytes Head(unsigned int id, unsigned int count) override;
  std::uint64_t GetSize(unsigned int id) override { return Find(id).GetSize(); }
  void Decode(unsigned int id, std::uint64_t offset, const Frames& frames) override;

 private:
  Vantor::Data::Dynamic& mFile;
};

/// The chunks of a file as its listing found them: a small chunk is read
/// when asked for, the sample data is decoded block by block straight from
/// the file, so the file's audio is never held in memory twice.
class FileChunks final : public Chunks {
 public:
  /// The chunks listing found in file.
  FileChunks(Vantor::File::Detail::RIFF& listing, Vantor::System::File& file) noexcept
      : mListing(listing), mFile(file) {}

  Bytes Find(unsigned int id) override { return Read(mRead, id, ~0u); }
  Bytes Head(unsigned int id, unsigned int count) override { return Read(mHeads, id, count); }
  std::uint64_t GetSize(unsigned int id) override;
  void Decode(unsigned int id, std::uint64_t offset, const Frames& frames) override;

 private:
  using ReadChunks = std::map<unsigned int, Vantor::Array<unsigned char>>;

  const Vantor::File::Detail::RIFF::ChunkInfo* Listed(unsigned int id) const noexcept;
  /// At most count bytes of the chunk with id, read into read on first use.
  Bytes Read(ReadChunks& read, unsigned int id, unsigned int count);

  Vantor::File::Detail::RIFF& mListing;
  Vantor::System::File& mFile;
  /// The chunks read so far, and the heads, by id.
  ReadChunks mRead;
  ReadChunks mHeads;
};

/// Words at offset; the caller has checked the chunk's size.
inline unsigned int Little16(Bytes bytes, unsigned int offset) noexcept {
  return bytes[offset] | bytes[offset + 1] << 8;
}
inline unsigned int Little32(Bytes bytes, unsigned int offset) noexcept {
  return Little16(bytes, offset) | static_cast<unsigned int>(Little16(bytes, offset + 2)) << 16;
}
inline unsigned int Big16(Bytes bytes, unsigned int offset) noexcept {
  return bytes[offset] << 8 | bytes[offset + 1];
}
inline unsigned int Big32(Bytes bytes, unsigned int offset) noexcept {
  return static_cast<unsigned int>(Big16(bytes, offset)) << 16 | Big16(bytes, offset + 2);
}

/// The largest rate a file may give: what the 32 bits of a WAV rate hold.
inline constexpr std::uint64_t kMaxRate = 0xFFFFFFFFu;
/// The failure of a file whose rate no sample can have (0 Hz, negative, not a number).
inline constexpr char kRateFailure[] = "unsupported sample rate";

/// Bits per sample as whole bytes per word, rounded up.
inline unsigned int WordBytes(unsigned int bits) noexcept { return (bits + 7) / 8; }

[[noreturn]] inline void Fail(const char* text) { throw Sample::Failure{text}; }

}  // namespace DSP::Detail
