#include "instrument/engine/SampleLoaders.h"

#include "framework/core/Array.h"
#include "instrument/engine/GaplessInfo.h"

#include <mpg123.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Plexa::Engine {

namespace {

/// Larger streams are refused unread: an MP3 loop is a few megabytes.
constexpr std::uint64_t kLargestStream = 0x2000000;
/// Samples the decoder's synthesis filter bank puts in front of the first
/// one encoded, besides the encoder's own delay.
constexpr std::uint64_t kDecoderDelay = 529;

/// The decoded samples that are the encoded audio: the first is skipped ones in.
struct Span {
  std::uint64_t skipped = 0;
  std::uint64_t frames = 0;
};

/// The span of total decoded samples per channel that the file's gapless
/// fields give; all of them when it has none, or when the fields claim at
/// least every sample there is.
Span AudioSpan(Vantor::ArrayViewOfType<const unsigned char> file, std::uint64_t total) {
  Detail::GaplessInfo info;
  if (!Detail::ReadGaplessInfo(file, info) || std::uint64_t{info.delay} + info.padding >= total)
    return {0, total};
  return {info.delay + kDecoderDelay, total - info.delay - info.padding};
}

/// The file in memory, read by libmpg123 through its reader callbacks.
struct Memory {
  const unsigned char* bytes;
  std::size_t size;
  std::size_t position = 0;
};

mpg123_ssize_t ReadMemory(void* handle, void* destination, std::size_t count) {
  Memory& memory = *static_cast<Memory*>(handle);
  count = std::min(count, memory.size - memory.position);
  // An empty file has no buffer: nothing may be copied from it, not even nothing.
  if (count == 0) return 0;
  std::memcpy(destination, memory.bytes + memory.position, count);
  memory.position += count;
  return static_cast<mpg123_ssize_t>(count);
}

off_t SeekMemory(void* handle, off_t offset, int whence) {
  Memory& memory = *static_cast<Memory*>(handle);
  const off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<off_t>(memory.position)
                                                                  : static_cast<off_t>(memory.size);
  const off_t target = base + offset;
  if (target < 0 || target > static_cast<off_t>(memory.size)) return -1;
  memory.position = static_cast<std::size_t>(target);
  return target;
}

/// One pass of libmpg123 over the file: every frame whole, as 32-bit float
/// stereo at the file's own rate. The library's gapless decoding is off, so
/// each frame gives all of its samples (1152 per channel for MPEG-1 Layer
/// III): the caller keeps the span the file's gapless fields give.
class Decoder {
 public:
  explicit Decoder(Memory& memory) : mHandle(mpg123_new(nullptr, nullptr)) {
    if (!mHandle) return;
    mpg123_param(mHandle, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    mpg123_param(mHandle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_format_none(mHandle);
    const long* rates = nullptr;
    std::size_t count = 0;
    mpg123_rates(&rates, &count);
    for (std::size_t i = 0; i < count; ++i) mpg123_format(mHandle, rates[i], MPG123_STEREO, MPG123_ENC_FLOAT_32);
    memory.position = 0;
    mOpen = mpg123_replace_reader_handle(mHandle, &ReadMemory, &SeekMemory, nullptr) == MPG123_OK &&
            mpg123_open_handle(mHandle, &memory) == MPG123_OK;
  }
  ~Decoder() {
    if (mHandle) mpg123_delete(mHandle);
  }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  /// Samples per channel of every MPEG-1 Layer III frame, from the frame
  /// headers alone.
  std::uint64_t CountFrames() {
    std::uint64_t total = 0;
    while (NextFrame()) {
      mpg123_frameinfo info{};
      if (mpg123_info(mHandle, &info) == MPG123_OK && IsLayerThree(info))
        total += static_cast<unsigned int>(std::max(mpg123_spf(mHandle), 0));
    }
    return total;
  }

  /// Decodes the MPEG-1 Layer III frames into two planes of frames samples,
  /// dropping the first skipped; a frame that cannot be decoded adds
  /// nothing. Returns the rate of the last of those frames, 0 without one:
  /// the rate of a frame of another kind after them used to become the
  /// sample's, whose frames it played.
  long Decode(float* left, float* right, unsigned int frames, std::uint64_t skipped) {
    unsigned int written = 0;
    long rate = 0;
    while (NextFrame()) {
      mpg123_frameinfo info{};
      if (mpg123_info(mHandle, &info) != MPG123_OK || !IsLayerThree(info)) continue;
      rate = info.rate;
      off_t number = 0;
      unsigned char* audio = nullptr;
      std::size_t bytes = 0;
      if (mpg123_framebyframe_decode(mHandle, &number, &audio, &bytes) != MPG123_OK || !audio) continue;
      // Never more than the headers promised, should the two passes disagree.
      const auto* stereo = reinterpret_cast<const float*>(audio);
      std::size_t count = bytes / (2 * sizeof(float));
      const std::size_t dropped = std::min<std::uint64_t>(count, skipped);
      skipped -= dropped;
      stereo += 2 * dropped;
      count = std::min<std::size_t>(count - dropped, frames - written);
      for (std::size_t i = 0; i < count; ++i, ++written) {
        left[written] = stereo[2 * i];
        right[written] = stereo[2 * i + 1];
      }
    }
    return rate;
  }

 private:
  /// Moves to the next frame header; false at the end or on an error.
  bool NextFrame() {
    if (!mOpen) return false;
    // A change of format is announced with a frame that is ready all the same.
    const int result = mpg123_framebyframe_next(mHandle);
    return result == MPG123_OK || result == MPG123_NEW_FORMAT;
  }

  /// Whether the current frame is MPEG-1 Layer III, the only kind taken:
  /// the library would decode the other layers and versions too.
  static bool IsLayerThree(const mpg123_frameinfo& info) {
    return info.version == MPG123_1_0 && info.layer == 3;
  }

  mpg123_handle* mHandle;
  bool mOpen = false;
};

}  // namespace

bool LoadMP3(Vantor::File::InStream& stream, DSP::Sample& sample) {
  if (stream.remaining > kLargestStream) return false;
  Vantor::Array<unsigned char> bytes(static_cast<unsigned int>(stream.remaining));
  stream.Read(bytes.GetData(), bytes.GetSize());
  stream.remaining = 0;

  Memory memory{bytes.GetData(), bytes.GetSize()};
  const Span span = AudioSpan(bytes.GetView(), Decoder(memory).CountFrames());
  if (span.frames > 0xFFFFFFFFu || !sample.Allocate(2, static_cast<unsigned int>(span.frames))) return false;
  const long rate = Decoder(memory).Decode(sample.GetPlane(0), sample.GetPlane(1), sample.GetFrames(), span.skipped);
  sample.SetRate(static_cast<float>(rate));
  return true;
}

}  // namespace Plexa::Engine
