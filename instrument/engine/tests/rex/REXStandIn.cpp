// A stand-in for the REX Shared Library, for the loader's tests. Its "REX
// file" is "RXSI" and little-endian 32-bit words:
//
//   word  field
//   ----  ------------------------------------------------------------------
//   1     channels
//   2     tempo in thousandths of a beat per minute
//   3     length in ticks (15360 to the quarter note)
//   4     slice count n
//   5..   n slice starts in ticks
//   then, optionally, two words: a call (its place in the library's table:
//         2 REXCreate, 4 REXSetOutputSampleRate, 5 REXGetInfo,
//         6 REXStartPreview, 7 REXSetPreviewTempo, 8 REXRenderPreviewBatch)
//         and the code that call answers instead of success
//
// It renders, at the tempo the preview is set to, a 100 Hz sine of amplitude
// 0.5 that starts again at every slice start (the right channel inverted),
// and appends the name of every call to the file named by REX_STAND_IN_LOG,
// one a line. Built without REXRenderPreviewBatch when
// KERF_REX_WITHOUT_RENDER is defined.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::int32_t kNoError = 1;
constexpr std::int32_t kFileCorrupt = 106;
constexpr std::int32_t kInvalidHandle = 202;
constexpr std::int32_t kInvalidSize = 203;
constexpr std::int32_t kInvalidSlice = 205;

constexpr std::int32_t kTicksPerQuarter = 15360;

struct Loop {
  std::int32_t channels, tempo, length;
  std::vector<std::int32_t> slices;
  /// The call that fails, by its place in the library's table, and its code.
  std::int32_t failingCall = -1, failure = kNoError;
  std::int32_t rate = 0;
  std::int32_t previewTempo = 0;
  std::int64_t position = 0;
  bool previewing = false;

  /// The code call answers when it would succeed.
  std::int32_t Answer(std::int32_t call) const { return call == failingCall ? failure : kNoError; }
  /// The frame of slice i at the preview tempo.
  double SliceFrame(std::size_t i) const {
    return static_cast<double>(slices[i]) * rate * 60000.0 / (static_cast<double>(kTicksPerQuarter) * previewTempo);
  }
  /// The frame the sine last started at, before position.
  double LastStart() const {
    double start = 0.0;
    for (std::size_t i = 0; i < slices.size() && SliceFrame(i) <= static_cast<double>(position); ++i)
      start = SliceFrame(i);
    return start;
  }
};

void Note(const char* call) {
  if (const char* path = std::getenv("REX_STAND_IN_LOG")) {
    if (std::FILE* file = std::fopen(path, "a")) {
      std::fprintf(file, "%s\n", call);
      std::fclose(file);
    }
  }
}

std::int32_t Word(const unsigned char* bytes) {
  return static_cast<std::int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) std::int32_t REXInitializeDLL() {
  Note("REXInitializeDLL");
  return kNoError;
}

__attribute__((visibility("default"))) std::int32_t REXUninitializeDLL() {
  Note("REXUninitializeDLL");
  return kNoError;
}

__attribute__((visibility("default"))) std::int32_t REXCreate(void** handle, const void* data, std::int32_t size,
                                                              void*, void*) {
  Note("REXCreate");
  const auto* bytes = static_cast<const unsigned char*>(data);
  if (!handle || !bytes || size < 20 || std::memcmp(bytes, "RXSI", 4) != 0) return kFileCorrupt;
  const std::int32_t count = Word(bytes + 16);
  if (count < 0 || (size != 20 + 4 * count && size != 28 + 4 * count)) return kFileCorrupt;
  auto* loop = new Loop{Word(bytes + 4), Word(bytes + 8), Word(bytes + 12), {}};
  for (std::int32_t i = 0; i < count; ++i) loop->slices.push_back(Word(bytes + 20 + 4 * i));
  if (size == 28 + 4 * count) {
    loop->failingCall = Word(bytes + 20 + 4 * count);
    loop->failure = Word(bytes + 24 + 4 * count);
  }
  *handle = loop;
  return loop->Answer(2);
}

__attribute__((visibility("default"))) std::int32_t REXDelete(void** handle) {
  Note("REXDelete");
  if (!handle || !*handle) return kInvalidHandle;
  delete static_cast<Loop*>(*handle);
  *handle = nullptr;
  return kNoError;
}

__attribute__((visibility("default"))) std::int32_t REXSetOutputSampleRate(void* handle, std::int32_t rate) {
  Note("REXSetOutputSampleRate");
  static_cast<Loop*>(handle)->rate = rate;
  return static_cast<Loop*>(handle)->Answer(4);
}

__attribute__((visibility("default"))) std::int32_t REXGetInfo(void* handle, std::int32_t size, std::int32_t* info) {
  Note("REXGetInfo");
  if (size != 36) return kInvalidSize;
  const Loop& loop = *static_cast<Loop*>(handle);
  const std::int32_t fields[9] = {loop.channels, 16, static_cast<std::int32_t>(loop.slices.size()), 0, loop.tempo,
                                  loop.length, 4, 4, 0};
  std::memcpy(info, fields, sizeof fields);
  return loop.Answer(5);
}

__attribute__((visibility("default"))) std::int32_t REXStartPreview(void* handle) {
  Note("REXStartPreview");
  static_cast<Loop*>(handle)->previewing = true;
  return static_cast<Loop*>(handle)->Answer(6);
}

__attribute__((visibility("default"))) std::int32_t REXSetPreviewTempo(void* handle, std::int32_t tempo) {
  Note("REXSetPreviewTempo");
  Loop& loop = *static_cast<Loop*>(handle);
  if (tempo <= 0 || !loop.previewing) return 210;
  loop.previewTempo = tempo;
  return loop.Answer(7);
}

#ifndef KERF_REX_WITHOUT_RENDER
__attribute__((visibility("default"))) std::int32_t REXRenderPreviewBatch(void* handle, std::int32_t frames,
                                                                          float** outputs) {
  Loop& loop = *static_cast<Loop*>(handle);
  char line[64];
  std::snprintf(line, sizeof line, "REXRenderPreviewBatch %d %s", frames, outputs[1] ? "stereo" : "mono");
  Note(line);
  if (frames < 1 || frames > 65535) return kInvalidSize;
  if (loop.Answer(8) != kNoError) return loop.Answer(8);
  for (std::int32_t i = 0; i < frames; ++i, ++loop.position) {
    const double since = static_cast<double>(loop.position) - loop.LastStart();
    const auto value = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 100.0 * since / loop.rate));
    outputs[0][i] = value;
    if (outputs[1]) outputs[1][i] = -value;
  }
  return kNoError;
}
#endif

__attribute__((visibility("default"))) std::int32_t REXStopPreview(void* handle) {
  Note("REXStopPreview");
  static_cast<Loop*>(handle)->previewing = false;
  return kNoError;
}

__attribute__((visibility("default"))) std::int32_t REXGetSliceInfo(void* handle, std::int32_t slice,
                                                                    std::int32_t size, std::int32_t* info) {
  Note("REXGetSliceInfo");
  const Loop& loop = *static_cast<Loop*>(handle);
  if (size != 8) return kInvalidSize;
  if (slice < 0 || slice >= static_cast<std::int32_t>(loop.slices.size())) return kInvalidSlice;
  info[0] = loop.slices[static_cast<std::size_t>(slice)];
  info[1] = 1;
  return kNoError;
}

__attribute__((visibility("default"))) std::int32_t REXRenderSlice(void*, std::int32_t, std::int32_t, float**) {
  Note("REXRenderSlice");
  return kNoError;
}

}  // extern "C"
