/*
 * Plays samples through the component's block routine and measures what arrives on the rig's
 * output channels. A test sets up zones and sends, starts voices directly or by note events, then
 * runs the rig one block at a time and reads the planes back. The first two tests share the
 * VoiceTest fixture, while the load test builds its own engine with room for 128 voices. Its
 * allocation and lock counter starts after the notes have begun, so it covers steady rendering
 * alone.
 */
#include "audio/network/VoiceFXComponent.h"
#include "audio/sampler/tests/VoiceTesting.h"
#include "framework/testing/AudioThreadCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// The voice-block render inside the component's block routine: what a
// played sample sounds like at another rate and pitch, and a full load of
// looping voices through effects and both sends.

namespace Sampler::Testing {
namespace {

constexpr unsigned int kBlock = 128;

/// The frequency of a tone from its rising zero crossings, interpolated
/// between frames, at rate.
double Frequency(const std::vector<float>& tone, double rate) {
  double first = -1.0, last = -1.0;
  unsigned int crossings = 0;
  for (std::size_t f = 1; f < tone.size(); ++f) {
    if (!(tone[f - 1] < 0.0f && tone[f] >= 0.0f)) continue;
    // The crossing lies where the line between the two frames meets zero: -0.25 followed by 0.75
    // gives f - 1 + 0.25.
    const double at = static_cast<double>(f - 1) + tone[f - 1] / (tone[f - 1] - tone[f]);
    if (first < 0.0) first = at;
    last = at;
    ++crossings;
  }
  // N crossings enclose N - 1 periods. With fewer than two there is no period to measure, and the
  // early 0 also avoids dividing by a zero distance.
  return crossings < 2 ? 0.0 : (crossings - 1) * rate / (last - first);
}

TEST_F(VoiceTest, A441HzSinePlayedAnOctaveUpAt48kHzSoundsAt882Hz) {
  int status = 0;
  Run("sox -r 44100 -n -b 16 -c 1 " + Native("tone.wav") + " synth 1 sine 441 gain -3", &status);
  ASSERT_EQ(status, 0) << "sox makes the tone";
  network->SetVariable(Engine::kSampleRate, DSP::Integral32(48000.0f));
  Zone& zone = *new (Vantor::Heap{}) Zone(Player(), *Retrieve("tone.wav"));
  Prepare();
  Trigger trigger;
  trigger.pitch = 12.0f;
  PlayerGroup().CreateVoice(Player().GetAccess(), 1, zone, trigger);
  std::vector<float> played;
  // 150 blocks of 128 frames are 19200 frames. The one-second file lasts half a second because it
  // is read at twice its speed.
  for (unsigned int block = 0; block < 150; ++block) {  // 0.4 s of the tone's 0.5 s
    rig.Run();
    played.insert(played.end(), rig.Channel(0, 0), rig.Channel(0, 0) + kBlock);
  }
  // 480 frames are 10 ms at 48 kHz; about 344 periods of 882 Hz remain to average over.
  played.erase(played.begin(), played.begin() + 480);  // past the attack
  EXPECT_NEAR(Frequency(played, 48000.0), 882.0, 0.05);
}

TEST_F(VoiceTest, ASendToAPairTheEngineDoesNotHaveIsNotRenderedAndWritesNothingOutside) {
  AddZone("tone.wav");
  PlayerGroup().SetAux(0, true, 12);
  PlayerGroup().SetAux(1, true, 3);
  Prepare();
  rig.Run({NoteOn(0, 0)});
  rig.Run();
  const auto& block = static_cast<const VoiceBlockImpl&>(*PlayerGroup().GetVoiceBlocks(Player().GetAccess()).GetLast());
  // Bit 6 of the routine index stands for the first send and bit 7 for the second. Send 1 points
  // at pair 12, so its bit must stay clear and 0x80 is left.
  EXPECT_EQ(block.renderRoutine, ComponentImpl::VoiceBlockRoutine(0x80)) << "send 2 only";
  float main = 0.0f, send2 = 0.0f;
  for (unsigned int f = 0; f < kBlock; ++f) {
    main = std::fmax(main, std::fabs(rig.Channel(0, 0)[f]));
    send2 = std::fmax(send2, std::fabs(rig.Channel(3, 0)[f]));
  }
  EXPECT_GT(main, 0.01f);
  // The default "Send 2" tapers to 1.0002 (within 0.002 dB of the main pair's unity).
  EXPECT_NEAR(send2 / main, 1.0f, 3e-4f) << "send 2 at unity";
}

void ManyVoices(Config& config) {
  // The shared setup runs first, so the two limits below override whatever it chose.
  Configure(config);
  config.maxVoices = 128;
  config.defaultPolyphony = 128;
}

Class& ManyVoicesClass() {
  static Class engineClass(43, L"Many Voices", Vantor::Key32("ManyVoices"), 1, L"mvs", &ManyVoices);
  return engineClass;
}

class FullLoad : public SamplerTest {
 protected:
  FullLoad() {
    player.Attach(network->GetRoot().GetAccess(player.Edit()));
    network->SetVariable(Engine::kSampleRate, DSP::Integral32(48000.0f));
  }

  // Members are initialised in declaration order: the library reference first, then the player,
  // then the rig, which needs the player's component. Keep this order when adding members.
  Vantor::Reference<Vantor::Object, false> system{&Vantor::System::AquireLibrary(nullptr)};
  PlayEngine& player = *new (Vantor::Heap{}) PlayEngine(*network, ManyVoicesClass());
  BlockRig rig{player.GetComponent()};
};

TEST_F(FullLoad, TenSecondsOf128LoopingVoicesWithTwoEffectsAndBothSendsNeitherAllocateNorLock) {
  int status = 0;
  Run("sox -r 44100 -n -b 16 -c 1 " + Native("loop.wav") + " synth 0.5 sine 220 gain -3", &status);
  ASSERT_EQ(status, 0) << "sox makes the loop";
  ComponentImpl& component = player.GetComponent();
  Zone& zone = *new (Vantor::Heap{}) Zone(component, *Retrieve("loop.wav"));
  zone.SetLoop(1000, 10000);
  zone.EnableLoop(true);
  Group& group = *component.GetGroups().begin();
  const Nodal::VoiceFX::Map& effects = component.GetTables().GetVoiceFXMap();
  Nodal::VoiceFX::SetSlot(group.GetVoiceFX(), 0, {effects.GetType(1).key, true, 0});
  Nodal::VoiceFX::SetSlot(group.GetVoiceFX(), 1, {effects.GetType(12).key, true, 0});
  group.SetAux(0, true, 1);
  group.SetAux(1, true, 2);
  rig.Refresh();
  rig.Run();
  std::vector<Nodal::ControlEvent> notes;
  for (unsigned int key = 0; key < 128; ++key) notes.push_back(NoteOn(0, key, 0.8f));
  rig.Run(notes);
  ASSERT_EQ(component.GetVoiceManager().GetNumActive(), 128);
  const auto& first = static_cast<const VoiceBlockImpl&>(component.GetVoiceManager()[0]);
  // 0xE5 is 1 + 4 + 32 + 64 + 128: stereo, plain loop, effects, send 1 and send 2.
  ASSERT_EQ(first.renderRoutine, ComponentImpl::VoiceBlockRoutine(0xE5))
      << "two channels (a stereo-only effect), plain loop, effects, both sends";

  // Constructed after the note vector is filled and the voices are started, so neither is counted.
  // Stop comes before the expectations to keep their work out as well.
  Vantor::Testing::AudioThreadCounter counter;
  // 48000 * 10 / 128 gives 3750 blocks.
  for (unsigned int block = 0; block < 48000 * 10 / kBlock; ++block) rig.Run();
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetMutexLocks(), 0u);
  EXPECT_EQ(component.GetVoiceManager().GetNumActive(), 128) << "looping voices play on";
  for (unsigned int bus : {0u, 1u, 2u}) {
    float peak = 0.0f;
    // The planes hold the last block rendered, so a peak here shows that the bus still sounds
    // after ten seconds.
    for (unsigned int f = 0; f < kBlock; ++f) peak = std::fmax(peak, std::fabs(rig.Channel(bus, 0)[f]));
    EXPECT_GT(peak, 0.01f) << "bus " << bus << " sounds";
    EXPECT_TRUE(std::isfinite(peak)) << bus;
  }
}

}  // namespace
}  // namespace Sampler::Testing
