// libFuzzer target: one input set as the state of the Audio Unit library
// this build makes, through the library's own factory, as a host restoring
// a project does: the bytes of "data" in a class-info dictionary. The unit
// must stay inside the input, and whatever it keeps must be a state that
// reads back as itself: the class info taken after a block, set into a
// fresh unit and taken from it, the same "data". A fresh unit, as a host
// restoring a project into a new one has: the unit that took the state
// would hide what a restore keeps of the unit it was set into.

#include "framework/core/fuzz/FuzzCheck.h"
#include "hosts/audiounit/AudioUnitInterface.h"
#include "product/app/fuzz/PluginFuzzing.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace Vantor::System::AudioUnitV2;

constexpr std::uint32_t kFrames = 256;

void KeepValue(CF::Type*) {}

/// A class-info dictionary holding only "data", made here and never handed
/// over: the unit reads it during the call.
struct ClassInfo {
  explicit ClassInfo(const std::vector<unsigned char>& bytes)
      : data{{CF::kTypeData, 1, &KeepValue}, bytes.size(), bytes.data()},
        key{{CF::kTypeString, 1, &KeepValue}, CF::kEncodingUTF8, 4, "data"},
        keys{&key},
        values{&data.head},
        dictionary{{CF::kTypeDictionary, 1, &KeepValue}, 1, keys, values} {}

  CF::Data data;
  CF::String key;
  const CF::String* keys[1];
  CF::Type* values[1];
  CF::Dictionary dictionary;
};

using Factory = AudioComponentPlugInInterface* (*)(const AudioComponentDescription*);

/// Loaded once for the run, before its first instance and ended after its last.
Factory UnitFactory() {
  static const Kerf::Fuzzing::Run<Factory> run(KERF_AU_PLUGIN, "AudioUnitFactory");
  return run.GetEntry();
}

/// One initialised unit, closed when it ends.
struct Unit {
  Unit() {
    block = UnitFactory()(nullptr);
    if (!block || block->Open(block, reinterpret_cast<ComponentInstance>(block)) != kNoError) std::abort();
    Method<InitializeProc>(kSelectInitialize)(block);
  }
  ~Unit() { block->Close(block); }
  Unit(const Unit&) = delete;
  Unit& operator=(const Unit&) = delete;
  /// The unit every input is set into: setting a state must not depend on the one before.
  static Unit& Get() {
    static Unit unit;
    return unit;
  }

  template <class Function>
  Function Method(std::int16_t selector) const {
    return reinterpret_cast<Function>(block->Lookup(selector));
  }
  /// The "data" of the unit's class info.
  std::vector<unsigned char> Take() const {
    CF::Dictionary* info = nullptr;
    std::uint32_t size = sizeof info;
    if (Method<GetPropertyProc>(kSelectGetProperty)(block, kPropertyClassInfo, kScopeGlobal, 0, &info, &size) !=
            kNoError ||
        !info)
      std::abort();
    std::vector<unsigned char> bytes;
    for (std::uint32_t i = 0; i < info->count; ++i) {
      const CF::String& name = *info->keys[i];
      if (name.length != 4 || std::memcmp(name.bytes, "data", 4) != 0) continue;
      const auto& data = *reinterpret_cast<const CF::Data*>(info->values[i]);
      bytes.assign(data.bytes, data.bytes + data.length);
    }
    CF::Release(info);
    return bytes;
  }
  void Set(const std::vector<unsigned char>& bytes) const {
    ClassInfo info(bytes);
    const CF::Dictionary* value = &info.dictionary;
    Method<SetPropertyProc>(kSelectSetProperty)(block, kPropertyClassInfo, kScopeGlobal, 0, &value,
                                                static_cast<std::uint32_t>(sizeof value));
  }
  void Render() const {
    std::vector<float> left(kFrames), right(kFrames);
    AudioBufferListOf<2> list{2, {{1, kFrames * 4, left.data()}, {1, kFrames * 4, right.data()}}};
    const AudioTimeStamp stamp{0, 0, 1, 1, 0};
    AudioUnitRenderActionFlags flags = 0;
    Method<RenderProc>(kSelectRender)(block, &flags, &stamp, 0, kFrames, reinterpret_cast<AudioBufferList*>(&list));
  }

  AudioComponentPlugInInterface* block = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Unit& unit = Unit::Get();
  // A copy of exactly the input on the heap, so the sanitizer sees any read past it.
  unit.Set(std::vector<unsigned char>(data, data + size));
  unit.Render();
  const std::vector<unsigned char> taken = unit.Take();
  const Unit fresh;
  fresh.Set(taken);
  Vantor::Fuzz::Check(fresh.Take() == taken, "a state taken from the unit is taken from a fresh one as the same data");
  return 0;
}
