#pragma once

#include "audio/dsp/Sample.h"
#include "audio/network/DocumentNetwork.h"
#include "audio/network/Transaction.h"
#include "audio/sampler/Class.h"
#include "audio/sampler/ComponentImpl.h"
#include "audio/sampler/Config.h"
#include "audio/sampler/Engine.h"
#include "audio/sampler/Zone.h"
#include "audio/sampler/tests/TestEngine.h"
#include "framework/core/UTF8.h"
#include "framework/gui/widgets/FilePanel.h"
#include "framework/system/primitives/Thread.h"
#include "instrument/engine/Callback.h"
#include "instrument/engine/MidiFile.h"
#include "shell/Library.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <cwctype>
#include <fstream>
#include <string>
#include <vector>

// What the tests of content preparation and of the content panel's publish
// action share: presets of a small sampler that plays nothing, opened by the
// product's answer table, an encoder that is a script logging its arguments,
// and a file chooser that answers what the test says.

namespace Plexa::Nimbus::Testing {

inline Vantor::WString WideOf(const std::string& text) {
  Vantor::WString wide;
  Vantor::DecodeUTF8(Vantor::CStringView(text.data(), static_cast<unsigned int>(text.size())), wide);
  return wide;
}

inline void ConfigurePreviewSampler(Sampler::Config& config) {
  config.groupName = L"Slice";
  config.maxVoices = 4;
  config.defaultPolyphony = 4;
}

/// The presets' class: files "*.tpv".
inline Sampler::Class& PreviewClass() {
  static Sampler::Class engineClass(45, L"Preview Sampler", Vantor::Key32("PreviewSampler"), 1, L"tpv",
                                    &ConfigurePreviewSampler);
  return engineClass;
}

/// The sampler whose presets are published: it answers one note, tick 0 to
/// sTicks, as its MIDI sequence (none while sTicks is 0).
class PreviewEngine final : public Sampler::Engine {
  VANTOR_OBJECT_CLASS(PreviewEngine, Sampler::Engine, "Plexa::Nimbus::Testing::PreviewEngine")

  explicit PreviewEngine(Nodal::Network& network) : Engine(network, PreviewClass()) {}

  Sampler::Map& OnCreateMap() override { return *new (Vantor::Heap{}) Sampler::Testing::TestMap(GetComponent()); }
  void OnGetProperty2(Vantor::Address address, void* value) override {
    if (address != Vantor::Address::Of<TimedMessages>(Vantor::Key32())) return Engine::OnGetProperty2(address, value);
    if (sTicks == 0) return;
    auto& sequence = *static_cast<TimedMessages*>(value);
    sequence.Retrieve(0).Append(0x90u | 60u << 8 | 100u << 16 | 3u << 24);
    sequence.Retrieve(sTicks).Append(0x80u | 60u << 8 | 3u << 24);
  }

  static inline std::uint32_t sTicks = 6144;
};

/// While it lives, the product opens ".tpv" files (any case) as preview
/// samplers. At each request it notes the job's progress, and waits until
/// the test has let that many requests through (all, unless gated).
class PresetOpener {
 public:
  explicit PresetOpener(const float* progress = nullptr, bool gated = false) : mPrevious(RegisterCallback(&Answer)) {
    sProgress = progress;
    seen.clear();
    requests = 0;
    allowed = gated ? 0 : 1u << 30;
  }
  ~PresetOpener() {
    allowed = 1u << 30;
    RegisterCallback(mPrevious);
    sProgress = nullptr;
  }
  PresetOpener(const PresetOpener&) = delete;
  PresetOpener& operator=(const PresetOpener&) = delete;

  static Vantor::Array<unsigned char> Answer(Vantor::Key32 id, Vantor::ArrayViewOfType<const unsigned char> argument) {
    if (id != kOpenPresetRequest || argument.GetSize() < 10) return {};
    if (sProgress) seen.push_back(*sProgress);
    const unsigned int request = ++requests;
    while (allowed.load() < request) Vantor::System::SuspendThread(1);
    std::uint16_t count = 0;
    std::memcpy(&count, argument.GetData() + 8, sizeof count);
    if (argument.GetSize() != 10u + 2u * count) return {};
    std::wstring extension;
    for (unsigned int i = 0; i < count; ++i) {
      std::uint16_t unit = 0;
      std::memcpy(&unit, argument.GetData() + 10 + 2 * i, sizeof unit);
      extension += static_cast<wchar_t>(std::towlower(unit));
    }
    if (extension != L"tpv") return {};
    auto& network = *static_cast<Nodal::Network*>(ReadAddress(argument));
    return WriteAddress(new (Vantor::Heap{}) PreviewEngine(network));
  }

  /// The progress at each request (worker thread; read once the job is done).
  static inline std::vector<float> seen;
  static inline std::atomic<unsigned int> requests{0};
  static inline std::atomic<unsigned int> allowed{0};

 private:
  static inline const float* sProgress = nullptr;
  CallbackTable mPrevious;
};

/// A preset at path whose zones play the samples, saved on the shell's pool.
inline void MakePreset(const std::string& path, const std::vector<std::string>& samples) {
  Vantor::Reference<Nodal::Network, false> network(new (Vantor::Heap{}) Nodal::Network(ORV::global->GetResourcePool()));
  Vantor::Reference<PreviewEngine, false> engine(new (Vantor::Heap{}) PreviewEngine(*network));
  Nodal::Core::Access root(network->GetRoot());
  {
    const Nodal::Transaction transaction(*network);
    engine->Attach(root);
  }
  for (const std::string& sample : samples)
    new (Vantor::Heap{}) Sampler::Zone(engine->GetComponent(), *DSP::Sample::Retrieve(WideOf(sample).GetView()));
  ASSERT_TRUE(engine->Save(WideOf(path).GetView(), false));
  {
    const Nodal::Transaction transaction(*network);
    engine->Detach(root);
  }
  network->Refresh();
}

/// An encoder script at path: it appends its arguments to log, one a line
/// and a blank line after, then copies its input to its output unless it
/// exits with another code than 0.
inline std::string WriteStubEncoder(const std::string& path, const std::string& log, int exitCode = 0) {
  std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << log
                      << "'; done\necho >> '" << log << "'\n"
                      << (exitCode == 0 ? "cp \"$3\" \"$4\"\n" : "") << "exit " << exitCode << "\n";
  chmod(path.c_str(), 0755);
  return path;
}

/// The calls log holds, each its argument list.
inline std::vector<std::vector<std::string>> ReadEncoderCalls(const std::string& log) {
  std::vector<std::vector<std::string>> calls(1);
  std::ifstream file(log);
  for (std::string line; std::getline(file, line);) {
    if (line.empty())
      calls.emplace_back();
    else
      calls.back().push_back(line);
  }
  calls.pop_back();
  return calls;
}

/// A file chooser that answers what the test set and keeps what it was
/// asked: each title, and the save type or the open filters joined by ";".
class ScriptedPanel final : public Vantor::GLX::FilePanel {
 public:
  Vantor::WString ChooseSave(Vantor::WStringView title, Vantor::WStringView type, Vantor::WStringView,
                             Vantor::WStringView) override {
    titles.emplace_back(title.begin(), title.end());
    types.emplace_back(type.begin(), type.end());
    return answer;
  }
  Vantor::WString ChooseOpen(Vantor::WStringView title, Vantor::ArrayViewOfType<const Vantor::WString> filters,
                             Vantor::WStringView, Vantor::WStringView) override {
    titles.emplace_back(title.begin(), title.end());
    std::wstring joined;
    for (const Vantor::WString& filter : filters) joined += std::wstring(filter.begin(), filter.end()) + L";";
    types.push_back(joined);
    return answer;
  }
  Vantor::WString ChooseFolder(Vantor::WStringView, Vantor::WStringView) override { return {}; }
  bool MayReplace(Vantor::WStringView, Vantor::WStringView) override { return true; }

  Vantor::WString answer;
  std::vector<std::wstring> titles;
  std::vector<std::wstring> types;
};

}  // namespace Plexa::Nimbus::Testing
