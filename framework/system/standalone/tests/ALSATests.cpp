/*
 * Tests the host from its rules up to its threads: how a device's rates and sizes become an offer
 * and a choice, how the copy routines convert between interleaved and separate channels, and how a
 * running host treats its client. Host tests build a host on a virtual device, attach a client and
 * start it, then either run periods by hand on an unclocked device or wait for blocks from the
 * audio thread. The client's calls go to one shared log, which tests clear just before the part
 * they check. Counters written during blocks are atomic, since the test thread reads them
 * meanwhile.
 */
#include "framework/system/standalone/linux/ALSA.h"

#include "framework/system/standalone/linux/AlsaPcm.h"
#include "framework/system/standalone/tests/HostFixture.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace Vantor::System::Linux {
namespace {

using Range = PcmDevice::Range;
using Strings = std::vector<std::string>;

// Copies into a std::vector, which EXPECT_EQ compares element by element and prints when it fails.
std::vector<float> ToVector(const Array<float>& values) { return {values.begin(), values.end()}; }
std::vector<unsigned int> ToVector(const Array<unsigned int>& values) { return {values.begin(), values.end()}; }

// The rules by which a device's offer becomes the host's.

TEST(ALSAOffer, SampleRatesAreTheRangeMinimaThatAreStandardRatesInDeviceOrder) {
  struct Case {
    std::vector<Range> ranges;
    std::vector<float> offered;
  };
  // In the first case 44100 comes twice because two ranges start there: duplicates stay. 50000 is
  // dropped as no standard rate. When nothing is left, the offer is 44100 alone, so it is never
  // empty.
  const Case cases[] = {
      {{{44100, 44100}, {44100, 96000}, {50000, 50000}}, {44100, 44100}},
      {{{96000, 96000}, {48000, 48000}}, {96000, 48000}},
      // Ranges are not expanded: 8000 to 192000 offers nothing but its minimum, which is no standard rate.
      {{{8000, 192000}}, {44100}},
      {{}, {44100}},
  };
  for (const Case& test : cases) {
    const Array<float> offered =
        ALSA::OfferSampleRates({test.ranges.data(), static_cast<unsigned int>(test.ranges.size())});
    EXPECT_EQ(ToVector(offered), test.offered);
  }
}

TEST(ALSAOffer, ChosenRateIsTheCurrentOneThen44100ThenTheLastOffered) {
  struct Case {
    float current;
    Array<float> offered;
    float chosen;
  };
  // 48000 is missing from {44100, 96000}, so 44100 is taken; {88200, 96000} has neither, so its
  // last entry, 96000, is.
  const Case cases[] = {
      {48000, {44100, 96000}, 44100},
      {48000, {88200, 96000}, 96000},
      {96000, {44100, 96000}, 96000},
      {44100, {44100}, 44100},
  };
  for (const Case& test : cases) EXPECT_EQ(ALSA::ChooseSampleRate(test.current, test.offered), test.chosen);
}

TEST(ALSAOffer, BufferSizesArePowersOfTwoFrom64To2048WithinTheDeviceRange) {
  struct Case {
    Range frames;
    std::vector<unsigned int> offered;
  };
  // For 100 to 300, 64 is too small and 512 too large, which leaves 128 and 256. The bounds are
  // compared as fractions: 128 lies above 127.6 and 256 below 256.4. An empty result becomes 512,
  // even where the device's range does not hold it. The last case has the largest 32-bit value as
  // its upper bound, where doubling sizes must not overflow.
  const Case cases[] = {
      {{15, 4096}, {64, 128, 256, 512, 1024, 2048}},
      {{100, 300}, {128, 256}},
      {{127.6, 256.4}, {128, 256}},
      // The first size, 4096, is past the cap of 2048.
      {{3000, 4096}, {512}},
      {{0, 0}, {512}},
      {{1, 4294967295.0}, {64, 128, 256, 512, 1024, 2048}},
  };
  for (const Case& test : cases) EXPECT_EQ(ToVector(ALSA::OfferBufferSizes(test.frames)), test.offered);
}

TEST(ALSAOffer, ChosenBufferSizeIsTheCurrentOneThen512ThenTheLastOffered) {
  // One line for each step of the rule: 256 is offered and stays; 1024 is not, so 512 is taken;
  // with neither offered it is the last, 256.
  EXPECT_EQ(ALSA::ChooseBufferSize(256, {64, 128, 256}), 256u);
  EXPECT_EQ(ALSA::ChooseBufferSize(1024, {128, 512}), 512u);
  EXPECT_EQ(ALSA::ChooseBufferSize(1024, {128, 256}), 256u);
}

// The channel copy routines.

TEST(ALSACopy, SpecialisedRoutinesGiveWhatTheGenericOnesGive) {
  // Counts below, at and above 8, and 13 as 8 plus a remainder of 5, so that both a block of eight
  // frames and the leftover frames are copied.
  const unsigned int frameCounts[] = {1, 7, 8, 13, 64};
  // Goes past 16 so that the generic routine also serves real channel counts, and starts at 0,
  // where nothing may be written.
  for (unsigned int channels = 0; channels <= 20; ++channels) {
    for (unsigned int frames : frameCounts) {
      std::vector<std::vector<float>> sources(channels, std::vector<float>(frames));
      std::vector<const float*> pointers;
      for (unsigned int c = 0; c < channels; ++c) {
        // Each sample names its place: channel 2, frame 5 is 2005. Frames stay below 1000, so no
        // two are equal, and floats hold such whole numbers exactly.
        for (unsigned int f = 0; f < frames; ++f) sources[c][f] = static_cast<float>(c * 1000 + f);
        pointers.push_back(sources[c].data());
      }
      // The extra float at the end is a guard. Its -1 cannot be a sample, since those start at 0.
      std::vector<float> special(channels * frames + 1, -1), generic(channels * frames + 1, -1);
      // Entries 0 to 16 are chosen by channel count; entry 17 is the generic routine and takes the
      // count from its arguments.
      ALSA::st_process_outputs[channels < 17 ? channels : 17](special.data(), channels, pointers.data(), channels,
                                                              frames);
      ALSA::st_process_outputs[17](generic.data(), channels, pointers.data(), channels, frames);
      ASSERT_EQ(special, generic) << channels << " channels, " << frames << " frames";
      // The float past the buffer is untouched: frame counts that are no multiple of 8 stay exact.
      EXPECT_EQ(special.back(), -1);

      std::vector<std::vector<float>> backSpecial(channels, std::vector<float>(frames + 1, -1));
      std::vector<std::vector<float>> backGeneric = backSpecial;
      // These point into the inner vectors, which must not be resized from here on.
      std::vector<float*> intoSpecial, intoGeneric;
      for (unsigned int c = 0; c < channels; ++c) {
        intoSpecial.push_back(backSpecial[c].data());
        intoGeneric.push_back(backGeneric[c].data());
      }
      // The input table is shorter: entries 0 to 2 go by channel count and entry 3 is the generic
      // one.
      ALSA::st_process_inputs[channels < 3 ? channels : 3](generic.data(), channels, intoSpecial.data(), channels,
                                                           frames);
      ALSA::st_process_inputs[3](generic.data(), channels, intoGeneric.data(), channels, frames);
      ASSERT_EQ(backSpecial, backGeneric) << channels << " channels, " << frames << " frames";
      for (unsigned int c = 0; c < channels; ++c) {
        // Comparing with the sources closes the round trip. Two routines that agree on the same
        // wrong order would pass the check above but fail here. The guard is left out of the range
        // and checked by itself.
        EXPECT_EQ(std::vector<float>(backSpecial[c].begin(), backSpecial[c].end() - 1), sources[c]);
        EXPECT_EQ(backSpecial[c].back(), -1);
      }
    }
  }
}

TEST(ALSACopy, InputRoutinesSkipChannelsWithoutABuffer) {
  const float stereo[] = {1, 2, 3, 4, 5, 6};
  float right[3] = {};
  float* channels[] = {nullptr, right};
  // The frames are (1, 2), (3, 4) and (5, 6), so the right channel is 2, 4, 6. The stereo routine
  // meets a missing left buffer here, the generic one a missing right buffer below.
  ALSA::st_process_inputs[2](stereo, 2, channels, 2, 3);
  EXPECT_EQ(std::vector<float>(right, right + 3), (std::vector<float>{2, 4, 6}));
  float left[3] = {};
  float* onlyLeft[] = {left, nullptr};
  ALSA::st_process_inputs[3](stereo, 2, onlyLeft, 2, 3);
  EXPECT_EQ(std::vector<float>(left, left + 3), (std::vector<float>{1, 3, 5}));
}

// The host.

using ALSAHost = HostTest;

TEST_F(ALSAHost, ListsTheVirtualDeviceLastAndChoosesNothingAtConstruction) {
  ALSA& host = Build();
  const Array<WString> devices = host.GetAudioDevices();
  ASSERT_FALSE(devices.Empty());
  // What comes before the virtual device depends on the machine, so only the last name is checked.
  EXPECT_TRUE(devices.GetLast() == WStringView(ALSA::kVirtualDeviceName));
  EXPECT_TRUE(host.GetAudioDevice() == WStringView(L"No Device"));
  EXPECT_EQ(host.GetBufferSize(), 512u);
  EXPECT_EQ(host.GetSampleRate(), 44100.0f);
  EXPECT_TRUE(host.IsPaused());
  EXPECT_TRUE(host.GetAudioChannels(true).Empty());
}

TEST_F(ALSAHost, RunsFromStartToQuitInTheContractsOrder) {
  ALSA& host = Build();
  // Cleared between Build and Attach, so that the expected log can begin with OnConfigure.
  Testing::CallLog().clear();
  Client& client = Attach();
  Reference<Window> window(new (Vantor::Heap{}) NullWindow());
  client.editor = window;
  bool pausedDuringInit = false;
  // The device and channels are chosen while the host is still paused, so both channels reach the
  // client in a single "OnSetIO 0 2": no inputs, two outputs.
  client.onInit = [&] {
    pausedDuringInit = host.IsPaused();
    host.SetAudioDevice(ALSA::kVirtualDeviceName);
    host.EnableAudioChannel(true, 0, true);
    host.EnableAudioChannel(true, 1, true);
  };
  Start();
  host.OpenEditor();
  ASSERT_TRUE(WaitForBlocks(3));
  // The first block comes after the init and the three reports; the editor may open before or after it.
  EXPECT_GE(client.callsBeforeFirstBlock.load(), 4u);
  EXPECT_LE(client.callsBeforeFirstBlock.load(), 5u);
  // The client gives up its reference to the window, which leaves the two counted next.
  // CloseEditor then has to drop the host's.
  client.editor = nullptr;
  EXPECT_EQ(window->GetRetainCount(), 2u) << "the test's reference and the host's";

  host.CloseEditor();
  EXPECT_EQ(window->GetRetainCount(), 1u);
  host.OnStop();
  const unsigned int blocks = client.blocks.load();
  // A period of 512 frames at 44100 lasts about 11.6 ms, so a device still running would add
  // blocks within 30 ms.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(client.blocks.load(), blocks) << "no block after OnStop";
  client.OnDeinit();

  EXPECT_TRUE(pausedDuringInit);
  EXPECT_EQ(Testing::CallLog(), (Strings{"OnConfigure", "OnCreate", "OnInit", "OnSetIO 0 2", "OnSetBufferSize 512",
                                         "OnSetSampleRate 44100", "OnOpenEditor", "OnCloseEditor", "OnDeinit"}));
  EXPECT_EQ(client.layoutErrors.load(), 0u);
  EXPECT_EQ(client.overlaps.load(), 0u);
  host.ReleaseClient();
  // The host has let go of its client, so the fixture's pointer to it is cleared as well.
  mClient = nullptr;
}

TEST_F(ALSAHost, OnStartWithoutAChosenDeviceRunsTheDefaultDeviceOrElseTheVirtualOne) {
  ALSA& host = Build();
  Attach();
  Start();
  // The right answer depends on the machine, so the test works it out: "default" must be listed
  // and must open. The lambda runs at once and returns false when the name is not found.
  const bool defaultOpens = [&] {
    for (const WString& name : host.GetAudioDevices())
      if (name == WStringView(L"default")) return AlsaPcm(CStringView("default")).CanOpen();
    return false;
  }();
  EXPECT_TRUE(host.GetAudioDevice() == WStringView(defaultOpens ? L"default" : ALSA::kVirtualDeviceName));
  EXPECT_TRUE(WaitForBlocks(2));
}

TEST_F(ALSAHost, ChannelsAreNumberedPerDirectionAfterTheDevice) {
  ALSA& host = Build(Layout(1, 3));
  host.SetAudioDevice(ALSA::kVirtualDeviceName);
  const Array<WString> outputs = host.GetAudioChannels(true);
  ASSERT_EQ(outputs.GetSize(), 3u);
  // Index 2 is called 3, as names count from 1, and the inputs begin again at 1 instead of going
  // on after the outputs.
  EXPECT_TRUE(outputs[2] == WStringView(L"Virtual Device 3"));
  EXPECT_TRUE(host.GetAudioChannels(false)[0] == WStringView(L"Virtual Device 1"));
  // Choosing a device enables none of its channels.
  EXPECT_FALSE(host.AudioChannelEnabled(true, 0));
  EXPECT_EQ(ToVector(host.GetSampleRates()), (std::vector<float>{44100, 48000, 88200, 96000, 192000}));
  EXPECT_EQ(ToVector(host.GetBufferSizes()), (std::vector<unsigned int>{64, 128, 256, 512, 1024, 2048}));
  // An unknown name is ignored and the device chosen before stays.
  host.SetAudioDevice(L"no such device");
  EXPECT_TRUE(host.GetAudioDevice() == WStringView(ALSA::kVirtualDeviceName));
}

TEST_F(ALSAHost, AnEnabledInputCarriesItsDeviceChannel) {
  BuildUnclocked(Layout(4, 2, true));
  Client& client = Attach();
  client.onInit = [this] {
    mHost->SetAudioDevice(ALSA::kVirtualDeviceName);
    mHost->EnableAudioChannel(false, 2, true);
  };
  Start();
  ASSERT_TRUE(Device().RunCycle());
  EXPECT_EQ(client.inputCount, 1u);
  EXPECT_EQ(client.outputCount, 0u);
  // Input index 2 is channel number 3 in the test signal, hence 3000 plus the frame. It is the
  // only enabled input, so the client finds it in slot 0, not slot 2.
  for (unsigned int frame = 0; frame < 512; ++frame) ASSERT_EQ(client.lastInputs[0][frame], 3000.0f + frame % 1000);
}

TEST_F(ALSAHost, ChangesReportTheLayoutOnceAndOnlyWhenItDiffers) {
  ALSA& host = Build();
  StartVirtual();
  // Drops the reports of the start, so only those caused by the changes below are compared.
  Testing::CallLog().clear();
  host.Pause();
  host.Resume();
  EXPECT_TRUE(Testing::CallLog().empty()) << "nothing changed, nothing is reported";

  // Outside a pause each of these three calls reports its own change before it returns.
  host.EnableAudioChannel(true, 1, true);
  host.SetBufferSize(128);
  host.SetSampleRate(48000);
  EXPECT_EQ(Testing::CallLog(), (Strings{"OnSetIO 0 2", "OnSetBufferSize 128", "OnSetSampleRate 48000"}))
      << "enabling a channel reports the same set again";

  // Stays uncleared until the check inside the pause, which thus also shows that the refused rate
  // reported nothing.
  Testing::CallLog().clear();
  host.SetSampleRate(50000);
  EXPECT_EQ(host.GetSampleRate(), 48000.0f) << "a refused rate leaves the device's own";
  host.Pause();
  host.SetBufferSize(256);
  host.EnableAudioChannel(true, 0, false);
  EXPECT_TRUE(Testing::CallLog().empty()) << "nothing is reported inside a pause";
  host.Resume();
  // The size was changed before the channel, yet the channels are reported first: the order is
  // fixed and does not follow the calls. The unchanged rate is not reported.
  EXPECT_EQ(Testing::CallLog(), (Strings{"OnSetIO 0 1", "OnSetBufferSize 256"}));
  // Waits for blocks of the restarted device, so that lastFrames no longer shows the size before
  // the pause.
  EXPECT_TRUE(WaitForBlocks(mClient->blocks.load() + 2));
  EXPECT_EQ(mClient->lastFrames.load(), 256u);
}

TEST_F(ALSAHost, NestedPauseKeepsTheDeviceStoppedUntilTheOutermostResume) {
  ALSA& host = BuildUnclocked();
  StartVirtual();
  ASSERT_TRUE(Device().RunCycle());
  // The pauses nest to a depth of 1, 2, 1 and 0 through the calls below, and the device may run
  // only at 0.
  host.Pause();
  EXPECT_FALSE(host.GetActiveDevice().IsRunning());
  host.Pause();
  host.Resume();
  EXPECT_TRUE(host.IsPaused());
  EXPECT_FALSE(host.GetActiveDevice().IsRunning());
  host.Resume();
  EXPECT_FALSE(host.IsPaused());
  EXPECT_TRUE(Device().RunCycle());
  // One block before the first pause and one after the last resume; the refused periods do not
  // count.
  EXPECT_EQ(mClient->blocks.load(), 2u);
}

TEST_F(ALSAHost, ResumeWithoutPauseDoesNotWrapThePauseCount) {
  ALSA& host = BuildUnclocked();
  StartVirtual();
  // The count is already 0 and has to stay there. Had it gone below, the next Pause would only
  // bring it back to 0 and the host would not be paused.
  host.Resume();
  EXPECT_FALSE(host.IsPaused());
  host.Pause();
  EXPECT_TRUE(host.IsPaused()) << "one Pause pauses again";
  host.Resume();
  EXPECT_TRUE(Device().RunCycle());
}

TEST_F(ALSAHost, NoBlockRunsWhilePauseAndResumeLoopUnderARunningAudioThread) {
  ALSA& host = Build(Layout(2, 4));
  host.GetVirtualMidi().Add(false, "Keys", "");
  Client& client = Attach();
  client.onInit = [&] {
    host.SetAudioDevice(ALSA::kVirtualDeviceName);
    // 64 frames at 192000 last a third of a millisecond, so the many pauses below often fall into
    // a running block.
    host.SetSampleRate(192000);
    host.SetBufferSize(64);
    host.EnableAudioChannel(true, 0, true);
  };
  Start();
  host.EnableMidiPort(false, FindPort(L"Keys "), true);
  ASSERT_TRUE(WaitForBlocks(2));

  std::atomic<bool> feeding{true};
  std::thread feeder([&] {
    const unsigned char note[] = {0x90, 0x3C, 0x64};
    while (feeding.load()) {
      host.GetVirtualMidi().Send(0, {note, 3});
      std::this_thread::yield();
    }
  });
  for (unsigned int round = 0; round < 200; ++round) {
    host.SetBufferSize(round % 2 ? 64 : 128);
    // Even rounds enable and odd rounds disable, over channels 1 to 3: round 0 enables 1, round 1
    // disables 2, round 2 enables 3, round 3 disables 1. Channel 0 is left alone, so the client
    // keeps an output throughout.
    host.EnableAudioChannel(true, 1 + round % 3, round % 2 == 0);
    host.Pause();
    host.Resume();
  }
  feeding.store(false);
  // The feeder uses feeding and host by reference, so it has to end before they do; destroying a
  // std::thread that is still joinable would terminate the program.
  feeder.join();
  EXPECT_TRUE(WaitForBlocks(client.blocks.load() + 2));
  EXPECT_EQ(client.overlaps.load(), 0u);
  EXPECT_EQ(client.layoutErrors.load(), 0u);
}

TEST_F(ALSAHost, PauseOutlastsAStalledBlockWithinItsBoundAndStartsAgain) {
  // The wait for the audio thread used to have no bound: a stalled block
  // held the main thread for as long as it stalled.
  ALSA& host = Build();
  Client& client = StartVirtual();
  ASSERT_TRUE(WaitForBlocks(1));
  client.stallMilliseconds.store(2500);
  while (client.stallMilliseconds.load() != 0) std::this_thread::yield();
  const auto started = std::chrono::steady_clock::now();
  host.Pause();
  const auto waited = std::chrono::steady_clock::now() - started;
  // Shows that Pause did wait for the stalled block instead of giving up at once.
  EXPECT_GE(waited, std::chrono::milliseconds(1900));
  EXPECT_FALSE(host.GetActiveDevice().IsRunning());
  host.Resume();
  const unsigned int blocks = client.blocks.load();
  EXPECT_TRUE(WaitForBlocks(blocks + 2)) << "the device thread did end, so the host runs again";
}

TEST_F(ALSAHost, AudioThreadRunsInFlushToZeroModeWhateverItsCreatorUsed) {
  const unsigned int mode = _mm_getcsr();
  const unsigned int flushBits = 0x8040;  // flush-to-zero and denormals-are-zero
  // On Linux a new thread inherits this register from its creator. With both bits cleared before
  // the host is built and started, they can be set in a block only if the audio thread sets them
  // itself.
  _mm_setcsr(mode & ~flushBits);
  Build();
  Client& client = StartVirtual();
  // Restored before the first assertion, which may leave the test early and would otherwise pass
  // the changed mode on to later tests.
  _mm_setcsr(mode);
  ASSERT_TRUE(WaitForBlocks(1));
  EXPECT_EQ(client.controlRegister.load() & flushBits, flushBits);
}

TEST_F(ALSAHost, ReleasingARunningHostStopsItsDeviceFirst) {
  // A host released without OnStop used to leave its device thread calling
  // into the freed host.
  Build();
  Client& client = StartVirtual();
  ASSERT_TRUE(WaitForBlocks(1));
  // Drops the fixture's reference without OnStop, so stopping the device is left to the host's own
  // release.
  mHost = nullptr;
  const unsigned int blocks = client.blocks.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(client.blocks.load(), blocks);
  mClient = nullptr;
}

}  // namespace
}  // namespace Vantor::System::Linux
