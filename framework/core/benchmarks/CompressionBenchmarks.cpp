/*
 * Measures compression, decompression and SHA-256 speed over the same generated 1 MiB text. Each
 * benchmark builds its input before the timed loop, so only the codec or digest call and its
 * result array are timed. Both codecs run through the same two functions, which take the algorithm
 * as a captured argument.
 */
#include "framework/core/Compression.h"
#include "framework/core/Digest.h"

#include <benchmark/benchmark.h>

namespace Vantor::Data {
namespace {

constexpr unsigned int kInputSize = 1 << 20;

// Words drawn at random: compressible like the documents and caches the
// framework stores, without the long runs that make zeros trivially fast.
Array<unsigned char> MakeDocumentLikeInput() {
  static const char* const kWords[] = {"slice ",  "sample ", "tempo ",  "grid ",
                                       "marker ", "loop ",   "region ", "filter "};
  Array<unsigned char> bytes(kInputSize);
  unsigned int state = 0x2468ACE1u;
  for (unsigned int i = 0; i < kInputSize;) {
    // Unsigned wrap-around is intended, and the fixed seed repeats the same text on every run.
    state = state * 1664525u + 1013904223u;
    // The top three bits pick one of the eight words: a state of 0xA0000000 gives 5, "loop ". The
    // size check cuts the last word short at the end of the array.
    for (const char* letter = kWords[state >> 29]; *letter && i < kInputSize; ++letter) bytes[i++] = *letter;
  }
  return bytes;
}

void Compression(benchmark::State& state, const CompressionAlgorithm& algorithm) {
  Array<unsigned char> input = MakeDocumentLikeInput();
  unsigned int frameSize = 0;
  for (auto _ : state) {
    Array<unsigned char> frame = Compress(algorithm, input);
    frameSize = frame.GetSize();
    benchmark::DoNotOptimize(frame.GetData());
  }
  // Throughput counts uncompressed bytes, here and in Decompression, so the two compare directly.
  state.SetBytesProcessed(static_cast<long long>(state.iterations()) * kInputSize);
  // Input over output: a frame of 262144 bytes gives 4.
  state.counters["ratio"] = static_cast<double>(kInputSize) / frameSize;
}

void Decompression(benchmark::State& state, const CompressionAlgorithm& algorithm) {
  Array<unsigned char> frame = Compress(algorithm, MakeDocumentLikeInput());
  for (auto _ : state) {
    Array<unsigned char> output = Decompress(algorithm, frame);
    benchmark::DoNotOptimize(output.GetData());
  }
  state.SetBytesProcessed(static_cast<long long>(state.iterations()) * kInputSize);
}

void SHA256Throughput(benchmark::State& state) {
  Array<unsigned char> input = MakeDocumentLikeInput();
  for (auto _ : state) {
    Array<unsigned char> digest = SHA256(input);
    benchmark::DoNotOptimize(digest.GetData());
  }
  state.SetBytesProcessed(static_cast<long long>(state.iterations()) * kInputSize);
}

BENCHMARK_CAPTURE(Compression, LZO, kLZO);
BENCHMARK_CAPTURE(Compression, LZ4, kLZ4);
BENCHMARK_CAPTURE(Decompression, LZO, kLZO);
BENCHMARK_CAPTURE(Decompression, LZ4, kLZ4);
BENCHMARK(SHA256Throughput);

}  // namespace
}  // namespace Vantor::Data
