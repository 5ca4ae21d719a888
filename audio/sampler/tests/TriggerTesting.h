#pragma once

#include "audio/sampler/ParamIDs.h"
#include "audio/sampler/tests/TriggerReference.h"
#include "audio/sampler/tests/VoiceTesting.h"

#include <memory>
#include <random>
#include <vector>

// The fixture of the note-trigger tests.

namespace Sampler::Testing {

/// A sampler whose first group has every start feature at hand: two
/// modulation envelopes and two LFOs in use, a matrix that moves every
/// destination a start reads from velocity and the drawn sources, and two
/// recording effects; a mono zone of 2000 frames trimmed to 1000..1500.
class TriggerTest : public VoiceTest {
 protected:
  using Slot = VoiceBlockState::ModulationSlot;

  // In SetUp, once the test's folder exists.
  void SetUp() override {
    VoiceTest::SetUp();
    zone = &AddZone("trigger.wav", 1, 2000);
    zone->SetTrim(1000, 501);
    zone->SetLoop(1100, 50);
    zone->EnableLoop(true);
    GroupImpl& group = PlayerGroup();
    const Nodal::Matrix::Connection connections[] = {
        {true, kSrcVelocity, kDstStart, 0.3f},      {true, kSrcRandom1, kDstPitch, 0.5f},
        {true, kSrcLfo[0], kDstPan, 0.5f},          {true, kSrcVelocity, kDstAmpEnvAtk, 0.2f},
        {true, kSrcRandom2, kDstAmpEnvDcy, 0.3f},   {true, kSrcVelocity, kDstModEnvAtk[0], 0.2f},
        {true, kSrcLfo[1], kDstModEnvDcy[1], 0.4f}, {true, kSrcRandom2, kDstFX[4], 0.5f},
        {true, kSrcModEnv[1], kDstAmp, 0.5f},       {true, kSrcVelocity, kDstAmp, -0.25f}};
    for (const Nodal::Matrix::Connection& connection : connections) group.GetMatrix().AddConnection(connection);
    Prepare();
    rig.Run({NoteOn(0, 0, 0.75f)});
    block = static_cast<VoiceBlockImpl*>(group.GetVoiceBlocks(Player().GetAccess()).GetLast());
    SetStartValues(group);
    chain = std::make_unique<RecordingChain>(group);
    UseRecordingChain();
    pristine = State();
  }

  /// One block of the rig with events (a refresh first when refresh), the
  /// block's state as the real voice left it, so nothing scrambled renders.
  void RunBlock(bool refresh, const Nodal::ClockEvent* clock = nullptr) {
    SetState(pristine);
    if (refresh) rig.Refresh();
    if (clock) rig.GetInput().Insert(*clock);
    rig.RunInput();
    SetStartValues(PlayerGroup());
    UseRecordingChain();
  }

  /// The group holds the recording chain as a prepare step would hand it
  /// over (the next prepare step gives it back).
  void UseRecordingChain() {
    Nodal::VoiceFX::Processor*& held = TriggerTesting::HeldVoiceFX(PlayerGroup());
    if (held == &chain->GetProcessor()) return;
    chain->GetProcessor().Retain();
    held->Release();
    held = &chain->GetProcessor();
    block->fxEntries = chain->GetProcessor().GetChain(block->blockIndex);
  }

  /// Every cell of the block's state, its pointers and the sample's
  /// window aside, filled with values from -1.5 to 1.5; the output rates
  /// and the group's smoothed pitch sane.
  void Scramble(std::mt19937& random) {
    std::uniform_real_distribution<float> value(-1.5f, 1.5f);
    auto fill = [&](V4& cell) {
      for (int l = 0; l < 4; ++l) cell[l] = value(random);
    };
    for (V4& cell : block->modulation) fill(cell);
    for (V4& cell : block->lfoPhase) fill(cell);
    for (V4* cell : {&block->triggerAmp, &block->triggerPan, &block->glideTarget, &block->glideCurrent,
                     &block->loopLengthBase, &block->fadeOutSpan, &block->fadeOutRate, &block->loopStart,
                     &block->loopLength, &block->loopEnd, &block->crossfadeSpan, &block->crossfadeRate,
                     &block->voicePitch, &block->gainLeft, &block->gainRight, &block->pitchCurrent})
      fill(*cell);
    for (float& v : block->fxCurrent) v = value(random);
    auto scrambleEnvelope = [&](VoiceBlockState::Envelope::Parameters& p, VoiceBlockState::Envelope& s, float rate) {
      for (V4* cell : {&p.attackStep, &p.holdEnd, &p.decayMult, &p.releaseMult, &p.sustainLevel, &s.phase,
                       &s.stageMult, &s.fallGain, &s.baseLevel, &s.fallSpan, &s.level})
        fill(*cell);
      p.outputRate = Vantor::Vec::Splat(rate);
      p.chokeMult = value(random);
    };
    scrambleEnvelope(block->ampEnvParams, block->ampEnv, 44100.0f);
    for (unsigned int e = 0; e < VoiceBlockState::kModEnvelopes; ++e)
      scrambleEnvelope(block->modEnvParams[e], block->modEnv[e], 11025.0f);
    block->pitchCurrent[0] = 3.0f;
  }

  /// The block's state as bytes.
  std::vector<unsigned char> State() const {
    const auto* bytes = reinterpret_cast<const unsigned char*>(static_cast<const VoiceBlockState*>(block));
    return {bytes, bytes + sizeof(VoiceBlockState)};
  }
  void SetState(const std::vector<unsigned char>& state) {
    std::memcpy(static_cast<VoiceBlockState*>(block), state.data(), sizeof(VoiceBlockState));
  }

  /// Entry index of the table started in lane.
  void Start(unsigned int index, unsigned int lane, const Trigger& trigger) {
    GroupImpl::TriggerRoutine(index)(PlayerGroup(), block->voiceRefs[lane], {zone, &trigger});
  }

  Zone* zone = nullptr;
  VoiceBlockImpl* block = nullptr;
  std::unique_ptr<RecordingChain> chain;
  std::vector<unsigned char> pristine;
};

}  // namespace Sampler::Testing
