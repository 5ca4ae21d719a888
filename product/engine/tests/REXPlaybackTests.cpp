#include "product/engine/tests/EngineTesting.h"

#include "instrument/engine/SampleLoaders.h"
#include "instrument/engine/tests/rex/REXStandInFile.h"
#include "product/engine/CreateMap.h"
#include "product/engine/SliceMaps.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace Kerf::Testing {
namespace {

/// The engine on a loop of the stand-in REX library: mono, 120 bpm, four
/// beats, four slices a beat apart.
class REXPlayback : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Both variables are set before a test loads a loop. setenv copies its strings, so the
    // temporary path below may go.
    setenv("KERF_REX_LIBRARY", REX_STAND_IN, 1);
    setenv("REX_STAND_IN_LOG", Native("calls.txt").c_str(), 1);
    DSP::Sample::RegisterFormat(Plexa::kREX, &Plexa::Engine::LoadREX);
    DSP::Sample::RegisterFormat(Plexa::kRX2, &Plexa::Engine::LoadREX);
    WriteNative(Native("loop.rx2"), Plexa::Testing::StandInREXLoop(1));
  }
  void TearDown() override {
    unsetenv("REX_STAND_IN_LOG");
    unsetenv("KERF_REX_LIBRARY");
    EngineTest::TearDown();
  }

  /// How often the stand-in started rendering a whole loop.
  int Decodes() {
    // The log grows over the whole test, so callers compare two counts. A log that does not exist
    // yet counts as 0.
    std::ifstream log(Native("calls.txt"));
    int count = 0;
    for (std::string line; std::getline(log, line);) count += line == "REXStartPreview";
    return count;
  }
};

TEST_F(REXPlayback, EveryMapPlaysOneDecodingAtTwiceTheResolution) {
  Vantor::Reference<DSP::Sample> loop = Retrieve("loop.rx2");
  ASSERT_EQ(loop->GetFrames(), 88200u) << "four beats at 120 bpm";
  // Taken after Retrieve, so that renderings made while loading are left out of the difference
  // below.
  const int loaded = Decodes();
  engine.SetSample(*loop, true);
  ASSERT_EQ(Starts(), (std::vector<std::int32_t>{0, 22050, 44100, 66150}));
  std::vector<Vantor::Reference<Sampler::Map>> maps;
  for (const std::uint8_t mode : {0, 4, 1, 3}) {
    engine.SetMode(mode);
    maps.emplace_back(&engine.OnCreateMap());
  }
  EXPECT_EQ(Decodes() - loaded, 1) << "decoded once for every map";
  const DSP::Sample* played = &static_cast<AbstractMap&>(*maps[0]).GetPlayedSample();
  EXPECT_EQ(played->GetFrames(), 176400u);
  for (const auto& map : maps) {
    auto& slices = static_cast<AbstractMap&>(*map);
    EXPECT_EQ(slices.GetResolution(), 2u);
    EXPECT_EQ(&slices.GetPlayedSample(), played);
  }
  const auto& keys = static_cast<TriggerMap<false, false>&>(*maps[0]).GetKeys();
  ASSERT_EQ(keys.GetSize(), 4u);
  for (unsigned int i = 0; i < 4; ++i) {
    // Trim holds a start and a length, both doubled here: slice 3 starts at 2 * 66150 = 132300 and
    // runs 44100 frames, ending exactly at 176400.
    const Sampler::SampleRef& ref = keys[i].value.zone->GetSampleRef();
    EXPECT_EQ(&ref.GetSample(), played) << "a REX slice has no tail rendering";
    EXPECT_EQ(ref.GetTrim().Get<0>(), static_cast<std::int32_t>(44100 * i)) << i;
    EXPECT_EQ(ref.GetTrim().Get<1>(), 44100) << i;
  }
}

TEST_F(REXPlayback, ALoopThatNoLongerDecodesPlaysTheEnginesSampleAtItsOwnPositions) {
  // The maps used to trim the one-frame failed rendering at twice the positions.
  Vantor::Reference<DSP::Sample> loop = Retrieve("loop.rx2");
  // Removed only after loading: the sample is already in memory, but decoding it again for the
  // maps must fail.
  std::remove(Native("loop.rx2").c_str());
  engine.SetSample(*loop, true);
  Sampler::Map& built = engine.OnCreateMap();
  auto& map = dynamic_cast<TriggerMap<false, false>&>(built);
  EXPECT_EQ(map.GetResolution(), 1u);
  EXPECT_EQ(&map.GetPlayedSample(), loop.Get());
  ASSERT_EQ(map.GetKeys().GetSize(), 4u);
  // The last slice shows undoubled positions: 66150 + 22050 = 88200, the end of the loop.
  const Sampler::SampleRef& ref = map.GetKeys()[3].value.zone->GetSampleRef();
  EXPECT_EQ(&ref.GetSample(), loop.Get());
  EXPECT_EQ(ref.GetTrim().Get<0>(), 66150);
  EXPECT_EQ(ref.GetTrim().Get<1>(), 22050);
  Vantor::Reference<Sampler::Map> owned(&built);
}

}  // namespace
}  // namespace Kerf::Testing
