#include "framework/core/Compression.h"
#include "framework/core/benchmarks/PeerRace.h"
#include "framework/gui/render/BitmapOperations.h"
#include "framework/gui/render/GLXBitmap.h"
#include "framework/gui/render/PNG.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <vector>

// Loading the toolkit's bitmaps: DecodePNG of a 1024 x 1024 RGBA image
// against libpng's simplified reader called directly on the same file, and
// DecodeGLX of the same pixels against Data::Decompress of its frame alone
// (what the header's checks and the copy out cost on top); "peer_ratio" is
// the peer's time over ours, above 1 ours is faster. HalveBitmap of a
// 2048 x 2048 RGBA bitmap, in milliseconds.

namespace {

using namespace Vantor;
using namespace Vantor::GLX::Detail;

/// An interface bitmap: smooth gradients, flat panels and a noisy patch,
/// with soft alpha at the edges.
Array<unsigned char> InterfacePixels(unsigned int side) {
  Array<unsigned char> pixels;
  pixels.SetSizeForOverwrite(side * side * 4);
  unsigned int noise = 0x2468ACE1u;
  for (unsigned int y = 0; y < side; ++y)
    for (unsigned int x = 0; x < side; ++x) {
      unsigned char* pixel = pixels.GetData() + (y * side + x) * 4;
      noise = noise * 1664525u + 1013904223u;
      const bool panel = (x / 128 + y / 128) % 3 == 0;
      const bool patch = x > side / 2 && y > side / 2 && x < side * 3 / 4 && y < side * 3 / 4;
      pixel[0] = panel ? 40 : static_cast<unsigned char>(x * 255 / side);
      pixel[1] = panel ? 44 : static_cast<unsigned char>(y * 255 / side);
      pixel[2] = patch ? static_cast<unsigned char>(noise >> 24) : static_cast<unsigned char>((x + y) / 8);
      pixel[3] = x < 8 || y < 8 ? static_cast<unsigned char>((x < y ? x : y) * 32) : 255;
    }
  return pixels;
}

constexpr unsigned int kSide = 1024;

void DecodePNG1024(benchmark::State& state) {
  const Array<unsigned char> pixels = InterfacePixels(kSide);
  const Array<unsigned char> file = EncodePNG({int(kSide), int(kSide), 2, 1}, pixels, true);
  if (DecodePNG(file, 1).Get<1>() != pixels) state.SkipWithError("the pixels do not come back");
  std::vector<unsigned char> peer(kSide * kSide * 4);
  Vantor::Benchmarks::RaceAgainstPeer(
      state, pixels.GetSize(),
      [&] {
        const DecodedBitmap bitmap = DecodePNG(file, 1);
        benchmark::DoNotOptimize(bitmap.Get<1>().GetData());
      },
      [&] {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, file.GetData(), file.GetSize());
        image.format = PNG_FORMAT_RGBA;
        peer.resize(PNG_IMAGE_SIZE(image));
        png_image_finish_read(&image, nullptr, peer.data(), 0, nullptr);
        benchmark::DoNotOptimize(peer.data());
      });
}
BENCHMARK(DecodePNG1024)->UseManualTime()->Unit(benchmark::kMillisecond);

void DecodeGLX1024(benchmark::State& state) {
  const Array<unsigned char> pixels = InterfacePixels(kSide);
  const Array<unsigned char> file = EncodeGLX({int(kSide), int(kSide), 2, 1}, pixels);
  if (DecodeGLX(file).Get<1>() != pixels) state.SkipWithError("the pixels do not come back");
  const ArrayViewOfType<const unsigned char> frame(file.GetData() + kGLXHeaderSize, file.GetSize() - kGLXHeaderSize);
  Vantor::Benchmarks::RaceAgainstPeer(
      state, pixels.GetSize(),
      [&] {
        const DecodedBitmap bitmap = DecodeGLX(file);
        benchmark::DoNotOptimize(bitmap.Get<1>().GetData());
      },
      [&] {
        const Array<unsigned char> unpacked = Data::Decompress(Data::kLZO, frame);
        benchmark::DoNotOptimize(unpacked.GetData());
      });
}
BENCHMARK(DecodeGLX1024)->UseManualTime()->Unit(benchmark::kMillisecond);

void HalveBitmap2048(benchmark::State& state) {
  const Array<unsigned char> pixels = InterfacePixels(2048);
  for (auto _ : state) {
    const DecodedBitmap half = HalveBitmap({2048, 2048, 2, 1}, pixels);
    benchmark::DoNotOptimize(half.Get<1>().GetData());
  }
  state.SetBytesProcessed(static_cast<long long>(state.iterations()) * pixels.GetSize());
}
BENCHMARK(HalveBitmap2048)->Unit(benchmark::kMillisecond);

}  // namespace
