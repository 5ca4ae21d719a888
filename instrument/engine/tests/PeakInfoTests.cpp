/*
 * Drives the peak meter by hand and reads its record after each step. Refresh lets the meter
 * choose its process function and data, Block writes samples into the output stream and runs that
 * function on them, and Record fetches the figures through the component's property interface.
 * Refresh has to come before the first Block, because the function is null until then. The last
 * test covers the null interfaces, which answer with fixed values.
 */
#include "instrument/engine/PeakInfo.h"

#include "audio/network/Network.h"
#include "audio/network/Pin.h"
#include "audio/network/StereoStream.h"
#include "instrument/engine/iBypass.h"
#include "instrument/engine/iComponent.h"
#include "instrument/engine/iDrumMap.h"
#include "instrument/engine/iPatterns.h"
#include "instrument/engine/iSampler.h"
#include "instrument/engine/tests/EngineTesting.h"

#include <gtest/gtest.h>

#include <vector>

namespace Plexa::Engine {
namespace {

using Testing::EngineTest;

/// A peak meter on an engine with one stereo output, at 44100 Hz, fed by hand.
class PeakInfoTest : public EngineTest {
 protected:
  PeakInfoTest() {
    network->SetVariable(Nodal::Core::kBufferSize, DSP::Integral32(static_cast<int>(kFrames)));
    output = new (Vantor::Heap{}) Nodal::PinOf<Nodal::StereoStream>(engine.Edit(), false);
    network->SetVariable(Nodal::Core::kSampleRate, DSP::Integral32(44100.0f));
  }

  void Refresh() { iComponent::Of(meter).OnRefresh(function, data); }
  /// One block of the same level in both channels.
  void Block(const std::vector<float>& left) {
    // The cast holds because the constructor made this pin as a PinOf<Nodal::StereoStream>.
    auto& stream = static_cast<Nodal::StereoStream&>(output->GetStream());
    for (unsigned int i = 0; i < left.size(); ++i) stream.GetChannel(0)[i] = stream.GetChannel(1)[i] = left[i];
    // The frame count comes from the vector, so a test can run a block of a single frame. The
    // function and data must stem from the same OnRefresh.
    iComponent::ProcessInfo info{&engine, nullptr, 0, nullptr, 0, static_cast<std::uint32_t>(left.size()),
                                 &meter, function, data.Get()};
    function(info);
  }
  const PeakInfo::Meter& Record() {
    PeakInfo* face = nullptr;
    // The property is asked for by the address of the pointer type PeakInfo*, and the meter writes
    // its interface into face.
    meter.OnGetProperty2(Vantor::Address::Of<PeakInfo*>(Vantor::Key32()), &face);
    return *face->GetPeakInfo();
  }

  // Also the longest vector to hand to Block, which copies frame by frame without checking the
  // length.
  static constexpr unsigned int kFrames = 512;
  Nodal::Core::Pin* output;
  Nodal::Component& meter = Detail::CreatePeakInfo(engine.Edit());
  iComponent::ProcessFn function = nullptr;
  Vantor::Reference<Vantor::Object> data;
};

TEST_F(PeakInfoTest, TheMeterNamesItselfRunsLastButOneAndStoresNothing) {
  EXPECT_TRUE(iComponent::Of(meter).GetClassName() == Vantor::WStringView(L"Peak Info"));
  EXPECT_EQ(iComponent::Of(meter).GetPriority(), 0x7FFFFFFFu);
  EXPECT_EQ(meter.GetKey(), Vantor::Key32());
  EXPECT_FALSE(meter.IsPersistent());
  const PeakInfo::Meter& record = Record();
  // No Refresh has run, so these are the creation values even though the network already has a
  // rate of 44100.
  EXPECT_EQ(record.sampleRate[0], 1.0f);
  EXPECT_EQ(record.releaseTime[1], 500.0f);
  EXPECT_NEAR(record.releaseFactor[0], 0.01f, 1e-6f);
}

TEST_F(PeakInfoTest, ALevelJustAboveFullScaleHoldsTheClipHalfASecond) {
  Refresh();
  ASSERT_NE(function, nullptr);
  // Half a second at 44100 Hz is 22050 frames.
  EXPECT_EQ(Record().clipHold[0], 22050.0f);
  Block(std::vector<float>(kFrames, 1.0f));
  EXPECT_EQ(Record().clipCount[0], 0.0f) << "full scale is no clip";
  // The single frame above 1.0 sets the count to 22050, and the block's own length of 1 is then
  // taken off: 22049. Ten silent frames later it is 22039.
  Block({1.0001f});
  EXPECT_EQ(Record().clipCount[0], 22049.0f);
  EXPECT_EQ(Record().clipCount[1], 22049.0f);
  // Entries 0 and 1 belong to the stereo channels; entry 2 has no channel and stays at zero.
  EXPECT_EQ(Record().clipCount[2], 0.0f);
  Block(std::vector<float>(10, 0.0f));
  EXPECT_EQ(Record().clipCount[0], 22039.0f);
}

TEST_F(PeakInfoTest, AnImpulseFallsToOnePercentInTheReleaseTime) {
  Refresh();
  Block({1.0f});
  EXPECT_EQ(Record().peak[0], 1.0f);
  // 500 ms are 22050 frames: 43 full blocks and one of 34. The factor per frame is about
  // 0.01^(1/22050), so the product over all of them is 0.01.
  for (unsigned int left = 22050; left > 0;) {
    const unsigned int frames = left < kFrames ? left : kFrames;
    Block(std::vector<float>(frames, 0.0f));
    left -= frames;
  }
  // The fast 2^x's error in the factor compounds over 22050 frames: within 0.5 dB of -40 dB.
  EXPECT_NEAR(Record().peak[0], 0.01f, 0.0006f);
  EXPECT_EQ(Record().peak[1], Record().peak[0]);
  EXPECT_EQ(Record().peak[3], 0.0f);
}

TEST_F(PeakInfoTest, ARateOfZeroKeepsTheCreationValues) {
  // A rate of zero gives no release length in frames to derive a factor from, so Refresh has to
  // leave the record as it was.
  network->SetVariable(Nodal::Core::kSampleRate, DSP::Integral32(0.0f));
  Refresh();
  EXPECT_EQ(Record().sampleRate[0], 1.0f);
  EXPECT_NEAR(Record().releaseFactor[0], 0.01f, 1e-6f);
}

TEST_F(EngineTest, AModuleWithoutAStereoStreamGetsNoMeterFunction) {
  Nodal::Component& meter = Detail::CreatePeakInfo(engine.Edit());
  // Starts out non-null, so the null afterwards proves that OnRefresh cleared it.
  iComponent::ProcessFn function = &Testing::Part::Process;
  Vantor::Reference<Vantor::Object> data;
  iComponent::Of(meter).OnRefresh(function, data);
  EXPECT_EQ(function, nullptr);
}

TEST(NullInterfaces, AnswerNothing) {
  EXPECT_EQ(iPatterns::GetNull().GetNumItem(), 0u);
  // An index beyond the count of 0 yields the shared null object instead of reading out of range.
  EXPECT_EQ(&iPatterns::GetNull()[7], &Vantor::Detail::gNullObject);
  EXPECT_FALSE(iPatterns::GetNull().SongModeEnabled());
  EXPECT_EQ(iPatterns::GetNull().GetLength(3), 0u);
  EXPECT_TRUE(iBypass::GetNull().Enabled());
  // The null bypass ignores the write and goes on answering true.
  iBypass::GetNull().Enable(false);
  EXPECT_TRUE(iBypass::GetNull().Enabled());
  EXPECT_EQ(iDrumMap::GetNull().GetKeyRange().first, 0);
  EXPECT_EQ(iDrumMap::GetNull().GetKeyRange().count, 255);
  EXPECT_EQ(iDrumMap::GetNull().GetFocus(), Vantor::Key32());
  Vantor::Array<Vantor::Data::Dynamic> regions;
  // The two entries must survive: the null sampler does not touch the caller's array.
  regions.SetSize(2);
  iSampler::GetNull().GetRegions(regions);
  EXPECT_EQ(regions.GetSize(), 2u);
}

}  // namespace
}  // namespace Plexa::Engine
