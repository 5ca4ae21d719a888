// The digests and the compression frames against calling libcrypto,
// liblzo2 and liblz4 directly: compression into a fresh buffer as a caller of
// the library would allocate one, decompression into a buffer the caller
// keeps from frame to frame, ours and the library's alike.

#include "framework/core/Compression.h"
#include "framework/core/Digest.h"
#include "framework/core/benchmarks/PeerRace.h"

#include <lz4.h>
#include <lzo/lzo1x.h>
#include <openssl/sha.h>

#include <cstdlib>
#include <memory>

namespace Vantor::Data {
namespace {

/// Words drawn at random, compressible like documents and caches.
Array<unsigned char> MakeInput(unsigned int size) {
  // Exactly eight words, because three random bits pick the index; adding or removing one means
  // changing the shift below.
  static const char* const kWords[] = {"slice ",  "sample ", "tempo ",  "grid ",
                                       "marker ", "loop ",   "region ", "filter "};
  Array<unsigned char> bytes;
  bytes.SetSizeForOverwrite(size);
  // The fixed seed makes the bytes depend on size alone, so runs can be compared and both sides
  // get the same data.
  unsigned int state = 0x2468ACE1u;
  // The header has no increment: the inner loop advances i, and stops mid-word once size is
  // reached, so the last word may be cut short.
  for (unsigned int i = 0; i < size;) {
    state = state * 1664525u + 1013904223u;
    // The top three bits of the 32-bit state give 0 to 7. The first step yields 2895798476, whose
    // top bits are 5, so every input starts with "loop ".
    for (const char* letter = kWords[state >> 29]; *letter && i < size; ++letter) bytes[i++] = *letter;
  }
  return bytes;
}

// Memory from malloc has to go back through free; the default deleter of unique_ptr would call
// delete[] on it.
struct FreeDeleter {
  void operator()(unsigned char* bytes) const noexcept { std::free(bytes); }
};
using Buffer = std::unique_ptr<unsigned char[], FreeDeleter>;

// malloc leaves the bytes unset, so the peer's time includes the allocation but no clearing of the
// buffer.
Buffer NewBuffer(std::size_t size) { return Buffer(static_cast<unsigned char*>(std::malloc(size))); }

/// One digest of ours against libcrypto's function of the same name.
template <Array<unsigned char> (*kOurs)(ArrayViewOfType<const unsigned char>),
          unsigned char* (*kPeer)(const unsigned char*, std::size_t, unsigned char*), unsigned int kSize>
void Digest(benchmark::State& state) {
  const Array<unsigned char> input = MakeInput(static_cast<unsigned int>(state.range(0)));
  // Our side returns a new Array on each run, so making it is part of our time, while the peer
  // writes into a stack array.
  Benchmarks::RaceAgainstPeer(
      state, input.GetSize(), [&] { benchmark::DoNotOptimize(kOurs(input).GetData()); },
      [&] {
        unsigned char digest[kSize];
        kPeer(input.GetData(), input.GetSize(), digest);
        benchmark::DoNotOptimize(digest);
      });
}

// The leading "::" selects libcrypto's global function; the plain name is the framework's own.
void DigestSHA256(benchmark::State& state) { Digest<SHA256, ::SHA256, kSHA256Size>(state); }
void DigestSHA1(benchmark::State& state) { Digest<SHA1, ::SHA1, kSHA1Size>(state); }

void CompressLZO(benchmark::State& state) {
  const Array<unsigned char> input = MakeInput(static_cast<unsigned int>(state.range(0)));
  // Scratch memory for the peer's compressor, allocated once outside the timing and reused by
  // every run.
  const std::unique_ptr<unsigned char[]> work(new unsigned char[LZO1X_1_MEM_COMPRESS]);
  // LZO must be initialized before use. After SkipWithError the loop in RaceAgainstPeer runs no
  // iterations, so neither side is called.
  if (lzo_init() != LZO_E_OK) state.SkipWithError("lzo_init");
  Benchmarks::RaceAgainstPeer(
      state, input.GetSize(), [&] { benchmark::DoNotOptimize(Compress(kLZO, input).GetData()); },
      [&] {
        // LZO's worst case for incompressible data is size + size / 16 + 67, plus 4 bytes ahead of
        // the payload: 1114183 bytes for a 1 MiB input.
        Buffer frame = NewBuffer(input.GetSize() + input.GetSize() / 16 + 67 + 4);
        lzo_uint written = 0;
        lzo1x_1_compress(input.GetData(), input.GetSize(), frame.get() + 4, &written, work.get());
        benchmark::DoNotOptimize(frame.get());
      });
}

void DecompressLZO(benchmark::State& state) {
  const Array<unsigned char> input = MakeInput(static_cast<unsigned int>(state.range(0)));
  // Compressed once, before the timing, so both sides decode the same payload.
  const Array<unsigned char> frame = Compress(kLZO, input);
  Array<unsigned char> ours;
  Buffer output = NewBuffer(input.GetSize());
  Benchmarks::RaceAgainstPeer(
      state, input.GetSize(),
      [&] {
        Decompress(kLZO, frame, ours);
        benchmark::DoNotOptimize(ours.GetData());
      },
      [&] {
        // In and out: the capacity of output on entry, the decoded length on return. It is
        // therefore set again on every run.
        lzo_uint written = input.GetSize();
        lzo1x_decompress_safe(frame.GetData() + 4, frame.GetSize() - 4, output.get(), &written, nullptr);
        benchmark::DoNotOptimize(output.get());
      });
  // Checked after the loop, outside the timing, and covers our decoder's last result only.
  if (ours != input) state.SkipWithError("the frame did not decode");
}

void CompressLZ4(benchmark::State& state) {
  const Array<unsigned char> input = MakeInput(static_cast<unsigned int>(state.range(0)));
  // LZ4 takes sizes as int, which the largest registered input, 33554432 bytes, fits. For 1 MiB
  // the bound is 1052704.
  const int bound = LZ4_compressBound(static_cast<int>(input.GetSize()));
  Benchmarks::RaceAgainstPeer(
      state, input.GetSize(), [&] { benchmark::DoNotOptimize(Compress(kLZ4, input).GetData()); },
      [&] {
        Buffer frame = NewBuffer(static_cast<std::size_t>(bound) + 4);
        LZ4_compress_default(reinterpret_cast<const char*>(input.GetData()), reinterpret_cast<char*>(frame.get() + 4),
                             static_cast<int>(input.GetSize()), bound);
        benchmark::DoNotOptimize(frame.get());
      });
}

void DecompressLZ4(benchmark::State& state) {
  const Array<unsigned char> input = MakeInput(static_cast<unsigned int>(state.range(0)));
  const Array<unsigned char> frame = Compress(kLZ4, input);
  Array<unsigned char> ours;
  Buffer output = NewBuffer(input.GetSize());
  Benchmarks::RaceAgainstPeer(
      state, input.GetSize(),
      [&] {
        Decompress(kLZ4, frame, ours);
        benchmark::DoNotOptimize(ours.GetData());
      },
      [&] {
        LZ4_decompress_safe(reinterpret_cast<const char*>(frame.GetData() + 4), reinterpret_cast<char*>(output.get()),
                            static_cast<int>(frame.GetSize() - 4), static_cast<int>(input.GetSize()));
        benchmark::DoNotOptimize(output.get());
      });
  if (ours != input) state.SkipWithError("the frame did not decode");
}

constexpr std::int64_t kMiB = 1 << 20;

// Manual time is required: each iteration runs both sides, and only the time set by
// RaceAgainstPeer leaves the peer's share out.
BENCHMARK(DigestSHA256)->Arg(256 * kMiB)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(DigestSHA1)->Arg(256 * kMiB)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CompressLZO)->Arg(kMiB)->Arg(32 * kMiB)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(DecompressLZO)->Arg(kMiB)->Arg(32 * kMiB)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CompressLZ4)->Arg(kMiB)->Arg(32 * kMiB)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(DecompressLZ4)->Arg(kMiB)->Arg(32 * kMiB)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Vantor::Data
