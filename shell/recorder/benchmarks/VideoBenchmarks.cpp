#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/gui/render/PNG.h"
#include "framework/system/Task.h"
#include "framework/system/linux/App.h"
#include "framework/system/primitives/Thread.h"
#include "framework/testing/TickShare.h"
#include "shell/recorder/FrameConvert.h"
#include "shell/recorder/ScreenRecorderImpl.h"
#include "shell/recorder/VideoRender.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

// The recording task storing one new 1280 x 800 frame (checksum, LZ4, raw
// file), in wall time against the 25 ms tick and the 2 ms a stored frame may
// take ("budget_ratio" above 1 is within it); and stored frames converted to
// PNG on the conversion tasks and encoded through the concat list, against
// ffmpeg encoding the same frames from raw RGB with the same settings:
// "peer_ratio" is ffmpeg's time over ours, which is our frames per second
// over its (above 1 ours is faster). The frames are banded pictures (200 at
// 640 x 480, 100 at 1280 x 800), whose flat bands compress well, and the
// editor's own: 100 frames of 985 x 712 from the editor's screenshots, a
// play line moving over the waveform, another screenshot every ten frames.

namespace {

/// The wall time a new 1280 x 800 frame may take to be stored.
constexpr double kStoreBudgetSeconds = 0.002;

Vantor::WString Wide(const std::string& text) {
  return Vantor::WString(Vantor::WStringView(std::wstring(text.begin(), text.end()).c_str()));
}

/// The libraries, and a temporary folder ending in "/".
struct Bench {
  Bench() {
    char pattern[] = "/tmp/kerf-recorder-bench-XXXXXX";
    folder = std::string(mkdtemp(pattern)) + "/";
    app.Retain();
  }
  ~Bench() {
    app.Release();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  Vantor::Reference<Vantor::Object, false> core{&Vantor::AquireLibrary()};
  Vantor::System::Linux::App& app = Vantor::System::Linux::App::Aquire();
  std::string folder;
};

/// A banded picture: bands of flat colour with a gradient, and the frame
/// number in its first bytes, so that every frame is new.
void Paint(Vantor::Array<unsigned char>& pixels, int width, int height, unsigned int number) {
  pixels.SetSizeForOverwrite(static_cast<unsigned int>(width * height * 3));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      unsigned char* pixel = pixels.GetData() + (y * width + x) * 3;
      const bool band = (y / 40 + number) % 3 == 0;
      pixel[0] = band ? 40 : static_cast<unsigned char>(x * 255 / width);
      pixel[1] = band ? 44 : static_cast<unsigned char>(y * 255 / height);
      pixel[2] = static_cast<unsigned char>(band ? 52 : (x + number * 8) & 255);
    }
  for (unsigned int i = 0; i < 4; ++i) pixels[i] = static_cast<unsigned char>(number >> (8 * i));
}

void BM_StoreNewFrame(benchmark::State& state) {
  Bench bench;
  const Vantor::WString folder = Wide(bench.folder);
  Vantor::Array<ORV::FrameEntry> list;
  list.Reserve(ORV::ScreenRecorderImpl::kFrameListRoom);
  ORV::CursorImage cursors[13];
  ORV::FrameStore store(folder.GetView(), list, cursors, false);
  ORV::QueuedFrame frame;
  frame.info = {1280, 800, 0, 1};
  Paint(frame.pixels, 1280, 800, 0);
  unsigned int number = 0;
  for (auto _ : state) {
    ++number;
    for (unsigned int i = 0; i < 4; ++i) frame.pixels[i] = static_cast<unsigned char>(number >> (8 * i));
    frame.time = number * 0.025;
    store.Store(frame);
  }
  if (list.GetSize() != number) state.SkipWithError("a new frame was not stored");
  Vantor::Testing::SetTickShare(state);
  state.counters["budget_ratio"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kStoreBudgetSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StoreNewFrame)->Iterations(400)->UseRealTime()->Unit(benchmark::kMicrosecond);

double SecondsSince(std::chrono::steady_clock::time_point begin) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

/// ffmpeg encoding the raw RGB file of width x height frames at the recorder's settings; its seconds, or -1
/// when it failed.
double EncodeRaw(const std::string& raw, const std::string& video, int width, int height) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  // yuv420p takes even sides: an odd frame is scaled up as the recorder scales it.
  const std::string scale = "scale=" + std::to_string(width + width % 2) + ":" + std::to_string(height + height % 2);
  const char* texts[] = {"-y",       "-f",       "rawvideo", "-pix_fmt",  "rgb24",      "-s",       size.c_str(),
                         "-r",       "30",       "-i",       raw.c_str(), "-c:v",       "libx264",  "-r",
                         "30",       "-minrate", "4096k",    "-maxrate",  "4096k",      "-bufsize", "4096k",
                         "-pix_fmt", "yuv420p",  "-crf",     "20"};
  Vantor::Array<Vantor::WString> arguments;
  for (const char* text : texts) arguments.Append(Wide(text));
  if (width % 2 || height % 2) {
    arguments.Append(Wide("-vf"));
    arguments.Append(Wide(scale));
  }
  arguments.Append(Wide(video));
  const auto begin = std::chrono::steady_clock::now();
  Vantor::Reference<Vantor::System::Task> run =
      Vantor::System::Task::Create(Vantor::WStringView(L"/usr/bin/ffmpeg"), arguments.GetView());
  run->Wait();
  const double seconds = SecondsSince(begin);
  return run->GetExitCode() == 0 ? seconds : -1.0;
}

/// The editor's screenshots, as RGB pixels of 985 x 712.
class EditorFrames {
 public:
  static constexpr int kWidth = 985;
  static constexpr int kHeight = 712;

  EditorFrames() {
    for (const char* name : {"editor-1-empty", "editor-2-detected", "editor-4-dragged", "editor-5-split",
                             "editor-6-files-ready", "editor-8-store-menu", "editor-9-serve-search"}) {
      std::ifstream file(std::string(KERF_EDITOR_PICTURES) + "/" + name + ".png", std::ios::binary);
      const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
      const Vantor::GLX::Detail::DecodedBitmap decoded = Vantor::GLX::Detail::DecodePNG(
          Vantor::ArrayViewOfType<const unsigned char>(bytes.data(), static_cast<unsigned int>(bytes.size())), 1);
      const Vantor::System::BitmapInfo& info = decoded.Get<0>();
      if (info.width != kWidth || info.height != kHeight) continue;
      std::vector<unsigned char>& rgb = pictures.emplace_back();
      for (unsigned int at = 0; at < decoded.Get<1>().GetSize(); at += 4)
        rgb.insert(rgb.end(), decoded.Get<1>().GetData() + at, decoded.Get<1>().GetData() + at + 3);
    }
  }

  /// Frame number: a screenshot, the play line over its waveform.
  void Paint(Vantor::Array<unsigned char>& pixels, unsigned int number) const {
    constexpr int kWaveformLeft = 262, kWaveformTop = 32, kWaveformBottom = 182, kLineStep = 7;
    const std::vector<unsigned char>& picture = pictures[number / 10 % pictures.size()];
    pixels.SetSizeForOverwrite(static_cast<unsigned int>(picture.size()));
    std::copy(picture.begin(), picture.end(), pixels.GetData());
    const int x = kWaveformLeft + static_cast<int>(number * kLineStep) % (kWidth - kWaveformLeft - 2);
    for (int y = kWaveformTop; y < kWaveformBottom; ++y)
      for (int column = x; column < x + 2; ++column) std::fill_n(pixels.GetData() + (y * kWidth + column) * 3, 3, 240);
  }

  std::vector<std::vector<unsigned char>> pictures;
};

using Painter = std::function<void(Vantor::Array<unsigned char>& pixels, unsigned int number)>;

void ConvertAndEncode(benchmark::State& state, int width, int height, unsigned int frames, const Painter& paint) {
  Bench bench;
  const std::string work = bench.folder + "work/";
  const Vantor::WString folder = Wide(work);
  const unsigned int tasks = ORV::ScreenRecorderImpl::ConversionTaskCount(std::thread::hardware_concurrency());
  ORV::CursorImage cursors[13];
  double oursTotal = 0;
  double peerTotal = 0;
  for (auto _ : state) {
    std::filesystem::remove_all(work);
    std::filesystem::create_directory(work);
    Vantor::Array<ORV::FrameEntry> list;
    ORV::FrameStore store(folder.GetView(), list, cursors, false);
    std::ofstream raw(bench.folder + "frames.rgb", std::ios::binary | std::ios::trunc);
    ORV::QueuedFrame frame;
    frame.info = {width, height, 0, 1};
    for (unsigned int number = 0; number < frames; ++number) {
      paint(frame.pixels, number);
      raw.write(reinterpret_cast<const char*>(frame.pixels.GetData()), frame.pixels.GetSize());
      frame.time = number / 30.0;
      store.Store(frame);
    }
    raw.close();

    const auto begin = std::chrono::steady_clock::now();
    std::vector<std::thread> converters;
    for (unsigned int index = 0; index < tasks; ++index)
      converters.emplace_back([&, index] { ORV::ConvertFrames(folder.GetView(), list, tasks, index); });
    for (std::thread& converter : converters) converter.join();
    const bool made = ORV::RenderVideo(Vantor::WStringView(L"/usr/bin/ffmpeg"), folder.GetView(), list, frames / 30.0);
    const double ours = SecondsSince(begin);
    const double peer = EncodeRaw(bench.folder + "frames.rgb", bench.folder + "peer.mp4", width, height);
    if (!made || peer < 0) {
      state.SkipWithError("an encoder run failed");
      break;
    }
    state.SetIterationTime(ours);
    oursTotal += ours;
    peerTotal += peer;
  }
  state.counters["frames_per_second"] = oursTotal > 0 ? frames * state.iterations() / oursTotal : 0;
  state.counters["peer_frames_per_second"] = peerTotal > 0 ? frames * state.iterations() / peerTotal : 0;
  state.counters["peer_ratio"] = oursTotal > 0 ? peerTotal / oursTotal : 0;
  state.counters["conversion_tasks"] = tasks;
}

void BM_ConvertAndEncode(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  ConvertAndEncode(state, width, height, static_cast<unsigned int>(state.range(2)),
                   [width, height](Vantor::Array<unsigned char>& pixels, unsigned int number) {
                     Paint(pixels, width, height, number);
                   });
}
BENCHMARK(BM_ConvertAndEncode)
    ->Args({640, 480, 200})
    ->Args({1280, 800, 100})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_ConvertAndEncodeEditorFrames(benchmark::State& state) {
  const EditorFrames editor;
  if (editor.pictures.empty()) {
    state.SkipWithError("no screenshot of the editor");
    return;
  }
  ConvertAndEncode(state, EditorFrames::kWidth, EditorFrames::kHeight, 100,
                   [&editor](Vantor::Array<unsigned char>& pixels, unsigned int number) { editor.Paint(pixels, number); });
}
BENCHMARK(BM_ConvertAndEncodeEditorFrames)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
