#pragma once

#include "audio/dsp/Library.h"
#include "audio/dsp/tests/SampleTesting.h"
#include "audio/network/Access.h"
#include "audio/network/DocumentNetwork.h"
#include "audio/network/Library.h"
#include "framework/core/Reference.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/ResourcePool.h"
#include "product/engine/EngineImpl.h"
#include "product/engine/Properties.h"
#include "services/nimbus/Sample.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Kerf::Testing {

inline std::wstring Text(Vantor::WStringView text) { return std::wstring(text.GetData(), text.GetSize()); }

/// The rate of every fixture.
inline constexpr int kRate = 44100;

/// A network over its own pool holding one attached slice engine, in a
/// folder of its own; pooled samples are the online client's, as in the
/// plug-in, so that an "acid" chunk gives the tempo.
class EngineTest : public DSP::Testing::SampleTest {
 protected:
  EngineTest() {
    Nodal::Core::Access root(network->GetRoot());
    engine.Attach(root);
  }
  void SetUp() override {
    SampleTest::SetUp();
    samples = DSP::AquireLibrary(DSP::Testing::LibraryEnvironment::GetPool(), &Plexa::Nimbus::Detail::CreateSample);
  }
  void TearDown() override {
    DSP::AquireLibrary(DSP::Testing::LibraryEnvironment::GetPool(), &DSP::Sample::Create);
    SampleTest::TearDown();
  }

  /// A mono 16-bit WAV written by python3: seconds long, a full-scale 10 ms
  /// burst (a 441 Hz sine from phase 0) at every onset, an "acid" chunk of
  /// beats when beats is not 0.
  Vantor::Reference<DSP::Sample> Bursts(const std::string& name, std::vector<double> onsets = {0.0, 0.5, 1.0, 1.5},
                                        double seconds = 2.0, int beats = 0) {
    std::string list;
    for (const double onset : onsets) list += std::to_string(onset) + ",";
    const std::string script =
        "import math, struct\n"
        "rate = 44100\n"
        "frames = int(" + std::to_string(seconds) + " * rate)\n"
        "x = [0] * frames\n"
        "for onset in [" + list + "]:\n"
        "    start = int(round(onset * rate))\n"
        "    for i in range(441):\n"
        "        if start + i < frames: x[start + i] = int(32767 * math.sin(2 * math.pi * 441 * i / rate))\n"
        "data = struct.pack('<%dh' % frames, *x)\n"
        "fmt = struct.pack('<HHIIHH', 1, 1, rate, rate * 2, 2, 16)\n"
        "chunks = b'fmt ' + struct.pack('<I', 16) + fmt\n"
        "beats = " + std::to_string(beats) + "\n"
        "if beats:\n"
        "    acid = struct.pack('<IHHfIHHf', 0, 60, 0x8000, 0.0, beats, 4, 4, 120.0)\n"
        "    chunks += b'acid' + struct.pack('<I', len(acid)) + acid\n"
        "chunks += b'data' + struct.pack('<I', len(data)) + data\n"
        "open('" + Native(name) + "', 'wb').write(b'RIFF' + struct.pack('<I', 4 + len(chunks)) + b'WAVE' + chunks)\n";
    WriteNative(Native(name + ".py"), script);
    int status = 0;
    Run(std::string(kPython) + " '" + Native(name + ".py") + "'", &status);
    EXPECT_EQ(status, 0) << "python3 writes " << name;
    return Retrieve(name);
  }

  /// The starts of the current slices in start order.
  std::vector<std::int32_t> Starts() const {
    std::vector<std::int32_t> starts;
    for (const auto& entry : engine.GetSlices().slices) starts.push_back(entry.value.start);
    return starts;
  }
  std::vector<std::uint16_t> Keys() const {
    std::vector<std::uint16_t> keys;
    for (const auto& entry : engine.GetSlices().slices) keys.push_back(entry.value.key);
    return keys;
  }
  /// The groups in group order.
  std::vector<Sampler::Group*> Groups() const {
    std::vector<Sampler::Group*> groups;
    for (Sampler::Group& group : engine.GetComponent().GetGroups()) groups.push_back(&group);
    return groups;
  }
  Vantor::File::PropertySet& SettingsOf(Sampler::Group& group) const { return group.GetSettings().GetProperties(); }
  /// The description of the network's newest undo step.
  std::wstring NewestStep() const {
    return Text(Nodal::Network::GetHistoryDescription(*network->GetOlder(*network->GetCurrent())).GetView());
  }
  SliceData StoredSliceData() const { return SliceData::Read(engine.GetPropertySet()); }

  Vantor::Reference<Vantor::File::FileSystem> fileSystem = Vantor::File::FileSystem::Create(true);
  Vantor::Reference<Vantor::File::ResourcePool> pool =
      Vantor::File::ResourcePool::Create(Vantor::CStringView("Networks"), *fileSystem);
  Vantor::Reference<Nodal::Library> library{&Nodal::AquireLibrary(*pool)};
  Vantor::Reference<Nodal::Network, false> network{new (Vantor::Heap{}) Nodal::Network(*pool)};
  EngineImpl& engine = EngineImpl::Of(Engine::Create(*network));
  Vantor::Reference<Vantor::Object> samples;
};

}  // namespace Kerf::Testing
