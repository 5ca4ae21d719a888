// A stand-in for the REX Shared Library, for the loader's tests. Its "REX
// file" is "RXSI" and little-endian 32-bit words: channels, tempo in
// thousandths of a beat per minute, length in ticks, slice count, then each
// slice's start in ticks. It renders a 100 Hz sine of amplitude 0.5 (the
// right channel inverted) and appends the name of every call to the file
// named by REX_STAND_IN_LOG, one a line. Built without
// REXRenderPreviewBatch when KERF_REX_WITHOUT_RENDER is defined.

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

struct Loop {
  std::int32_t channels, tempo, length;
  std::vector<std::int32_t> slices;
  std::int32_t rate = 0;
  double position = 0;
  bool previewing = false;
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
  if (count < 0 || size != 20 + 4 * count) return kFileCorrupt;
  auto* loop = new Loop{Word(bytes + 4), Word(bytes + 8), Word(bytes + 12), {}};
  for (std::int32_t i = 0; i < count; ++i) loop->slices.push_back(Word(bytes + 20 + 4 * i));
  *handle = loop;
  return kNoError;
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
  return kNoError;
}

__attribute__((visibility("default"))) std::int32_t REXGetInfo(void* handle, std::int32_t size, std::int32_t* info) {
  Note("REXGetInfo");
  if (size != 36) return kInvalidSize;
  const Loop& loop = *static_cast<Loop*>(handle);
  const std::int32_t fields[9] = {loop.channels, 16, static_cast<std::int32_t>(loop.slices.size()), 0, loop.tempo,
                                  loop.length, 4, 4, 0};
  std::memcpy(info, fields, sizeof fields);
  return kNoError;
}

__attribute__((visibility("default"))) std::int32_t REXStartPreview(void* handle) {
  Note("REXStartPreview");
  static_cast<Loop*>(handle)->previewing = true;
  return kNoError;
}

__attribute__((visibility("default"))) std::int32_t REXSetPreviewTempo(void* handle, std::int32_t tempo) {
  Note("REXSetPreviewTempo");
  return tempo > 0 && static_cast<Loop*>(handle)->previewing ? kNoError : 210;
}

#ifndef KERF_REX_WITHOUT_RENDER
__attribute__((visibility("default"))) std::int32_t REXRenderPreviewBatch(void* handle, std::int32_t frames,
                                                                          float** outputs) {
  Loop& loop = *static_cast<Loop*>(handle);
  char line[64];
  std::snprintf(line, sizeof line, "REXRenderPreviewBatch %d %s", frames, outputs[1] ? "stereo" : "mono");
  Note(line);
  if (frames < 1 || frames > 65535) return kInvalidSize;
  for (std::int32_t i = 0; i < frames; ++i, ++loop.position) {
    const auto value = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 100.0 * loop.position / loop.rate));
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
