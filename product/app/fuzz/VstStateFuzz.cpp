// libFuzzer target: one input set as the state of the VST plug-in this
// build makes, through the plug-in's own entry, as a host restoring a
// project does (effSetChunk). The plug-in must stay inside the input, and
// whatever it keeps must be a state that reads back as itself: taken after
// a block (effGetChunk), set into a fresh instance and taken from it, the
// same bytes. A fresh instance, as a host restoring a project into a new
// one has: the instance that took the state would hide what a restore
// keeps of the instance it was set into.

#include "framework/core/fuzz/FuzzCheck.h"
#include "hosts/vst/VstInterface.h"
#include "product/app/fuzz/PluginFuzzing.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using namespace Vantor::System::Vst;

constexpr int kFrames = 256;

std::intptr_t Host(AEffect*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float) {
  return opcode == kHostVersion ? 2400 : 0;
}

using Entry = AEffect* (*)(HostCallback);

/// Loaded once for the run, before its first instance and ended after its last.
Entry PluginEntry() {
  static const Kerf::Fuzzing::Run<Entry> run(KERF_VST_PLUGIN, "VSTPluginMain");
  return run.GetEntry();
}

/// One instance of the plug-in, closed when it ends.
struct Plugin {
  Plugin() {
    effect = PluginEntry()(&Host);
    if (!effect || effect->numOutputs < 2) std::abort();
    Dispatch(effSetSampleRate, 0, nullptr, 44100.0f);
    Dispatch(effSetBlockSize, kFrames, nullptr);
    buffers.assign(static_cast<std::size_t>(effect->numOutputs), std::vector<float>(kFrames));
    for (std::vector<float>& buffer : buffers) outputs.push_back(buffer.data());
  }
  ~Plugin() { Dispatch(effClose, 0, nullptr); }
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;
  /// The instance every input is set into: setting a state must not depend on the one before.
  static Plugin& Get() {
    static Plugin plugin;
    return plugin;
  }

  std::intptr_t Dispatch(std::int32_t opcode, std::intptr_t value, void* pointer, float option = 0.0f) {
    return effect->dispatcher(effect, opcode, 0, value, pointer, option);
  }
  std::vector<unsigned char> Take() {
    void* bytes = nullptr;
    const std::intptr_t size = Dispatch(effGetChunk, 0, &bytes);
    const auto* begin = static_cast<const unsigned char*>(bytes);
    return std::vector<unsigned char>(begin, begin + size);
  }
  void Set(std::vector<unsigned char> chunk) {
    Dispatch(effSetChunk, static_cast<std::intptr_t>(chunk.size()), chunk.data());
  }
  void Block() { effect->processReplacing(effect, nullptr, outputs.data(), kFrames); }

  AEffect* effect = nullptr;
  std::vector<std::vector<float>> buffers;
  std::vector<float*> outputs;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Plugin& plugin = Plugin::Get();
  // A copy of exactly the input on the heap, so the sanitizer sees any read past it.
  plugin.Set(std::vector<unsigned char>(data, data + size));
  plugin.Block();
  const std::vector<unsigned char> taken = plugin.Take();
  Plugin fresh;
  fresh.Set(taken);
  Vantor::Fuzz::Check(fresh.Take() == taken, "a state taken from the plug-in is taken from a fresh one as the same bytes");
  return 0;
}
