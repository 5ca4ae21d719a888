/*
 * Sets up one voice start at a time, writes the values it will read to a JSON file, starts the
 * voice, then feeds that file to a Python script and compares the printed results with the voice
 * block. Floats travel both ways as the integer value of their bits, so no decimal rounding comes
 * between the two sides. Inputs has to run before Start, because a start overwrites some of what
 * it reads, and Written runs after it. The routes reach both sides: SetUp adds them to the matrix
 * and Inputs lists them for the script.
 */
#include "audio/sampler/tests/TriggerTesting.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

// Every field a start writes, against numpy's float32 arithmetic of the
// same steps (tests/data/trigger_start.py), bit for bit, for the frame alone,
// the envelope on, the envelope with a moved start, and every feature.

namespace Sampler::Testing {
namespace {

// Comparing bits is stricter than comparing floats: 0.0f gives 0 and -0.0f gives 0x80000000, so
// these differ, while a NaN matches a NaN with the same bits.
std::uint32_t BitsOf(float value) { return std::bit_cast<std::uint32_t>(value); }

class TriggerNumpy : public TriggerTest {
 protected:
  static constexpr unsigned int kLane = 2;

  void SetUp() override {
    TriggerTest::SetUp();
    // With fades of 12 and 7 the spans become 13 and 8 and the rates 1/13 and 1/8. A fade of 0
    // would give a rate of 1, which tests little.
    zone->SetFadeOut(12.0f);
    zone->SetLoopXFade(7.0f);
    // Removing entry 0 until the list is empty leaves kRoutes as the only connections, which has
    // to hold because the script is told of no others.
    Nodal::Matrix::Component& matrix = PlayerGroup().GetMatrix();
    while (!matrix.GetConnections().Empty()) matrix.RemoveConnection(0);
    for (const Route& route : kRoutes) matrix.AddConnection({true, route.source, route.destination, route.amount});
    RunBlock(true);
    // Set after RunBlock, so a start reads these pages whatever the block left there. lfoValues
    // belongs to the fixture and so lives through the whole test body.
    for (unsigned int n = 0; n < 2; ++n) TriggerTesting::Lfo(PlayerGroup(), n).page = {lfoValues[n], 4};
  }

  // The keys go to the matrix and the strings to the script, so both halves of a route have to
  // mean the same cells.
  struct Route {
    Vantor::Key32 source;
    Vantor::Key32 destination;
    float amount;
    const char* sourceName;
    const char* destinationName;
  };
  /// Additive connections only, one per destination.
  static constexpr Route kRoutes[] = {
      {kSrcRandom1, kDstPitch, 0.5f, "Random1", "Pitch"},       {kSrcLfo[0], kDstPan, 0.5f, "Lfo0", "Pan"},
      {kSrcVelocity, kDstStart, 0.3f, "Velocity", "Start"},      {kSrcRandom2, kDstAmpEnvAtk, 0.2f, "Random2", "AmpAtk"},
      {kSrcVelocity, kDstAmpEnvDcy, -0.3f, "Velocity", "AmpDcy"}, {kSrcLfo[1], kDstModEnvAtk[0], 0.4f, "Lfo1", "ModAtk0"},
      {kSrcRandom1, kDstModEnvDcy[1], 0.25f, "Random1", "ModDcy1"}};

  /// The inputs of a start as JSON, floats as their bits.
  std::string Inputs(unsigned int index, const Trigger& trigger) const {
    std::ostringstream json;
    bool first = true;
    // The first key opens the object and later ones get a comma; the closing brace is written by
    // hand after the connections. A float such as 0.5f goes out as 1056964608.
    auto put = [&](const std::string& key, std::uint64_t value) {
      json << (first ? "{" : ", ") << '"' << key << "\": " << value;
      first = false;
    };
    auto putFloat = [&](const std::string& key, float value) { put(key, BitsOf(value)); };
    GroupImpl& group = PlayerGroup();
    put("index", index);
    put("lane", kLane);
    putFloat("pitch", trigger.pitch);
    putFloat("gain", trigger.gain);
    putFloat("pan", trigger.pan);
    putFloat("velocity", trigger.velocity);
    // This cell and trigger.velocity are separate inputs, so the test has to set both.
    putFloat("velocitySource", block->modulation[Slot::kModVelocity][kLane]);
    // In the reference routine a start without flag 2 leaves the random cells alone, and one
    // without flag 4 leaves the LFO cells, so their earlier contents still count.
    putFloat("random1Before", block->modulation[Slot::kModRandom1][kLane]);
    putFloat("random2Before", block->modulation[Slot::kModRandom2][kLane]);
    putFloat("lfo0Before", block->modulation[Slot::kModLfo1][kLane]);
    putFloat("lfo1Before", block->modulation[Slot::kModLfo1 + 1][kLane]);
    // The group's pitch comes from element 0, whichever lane starts.
    putFloat("groupPitch", block->pitchCurrent[0]);
    putFloat("groupGain", TriggerTesting::Levels(group)[0]);
    putFloat("groupPan", TriggerTesting::Levels(group)[1]);
    put("reverse", TriggerTesting::Reverse(group));
    putFloat("rateScale", block->rateScale);
    putFloat("rate", zone->GetSample().GetRate());
    put("frames", zone->GetSample().GetFrames());
    put("trimStart", static_cast<std::uint64_t>(zone->GetTrim().Get<0>()));
    put("trimLength", static_cast<std::uint64_t>(zone->GetTrim().Get<1>()));
    put("loopStart", static_cast<std::uint64_t>(zone->GetLoop().Get<0>()));
    put("loopLength", static_cast<std::uint64_t>(zone->GetLoop().Get<1>()));
    put("loopOn", zone->LoopEnabled());
    putFloat("fadeOut", zone->GetFadeOut());
    putFloat("xfade", zone->GetLoopXFade());
    // Without flag 1 the reference routine replaces ampEnvParams with the gate's, outputRate
    // included, so the rate has to be read ahead of the start.
    putFloat("ampRate", block->ampEnvParams.outputRate[kLane]);
    putFloat("modRate", block->modEnvParams[0].outputRate[kLane]);
    const GroupImpl::EnvelopeSettings& amp = TriggerTesting::AmpEnv(group);
    for (int i = 0; i < 4; ++i) putFloat("ampTime" + std::to_string(i), amp.times[i]);
    putFloat("ampSustain", amp.sustain);
    putFloat("ampVelocity", amp.velocity);
    put("modCount", TriggerTesting::ModEnvCount(group));
    // Both envelopes are sent whatever modCount holds, which keeps the set of keys the same in
    // every case.
    for (unsigned int e = 0; e < 2; ++e) {
      const GroupImpl::EnvelopeSettings& mod = TriggerTesting::ModEnv(group, e);
      const std::string name = "mod" + std::to_string(e);
      for (int i = 0; i < 4; ++i) putFloat(name + "Time" + std::to_string(i), mod.times[i]);
      putFloat(name + "Sustain", mod.sustain);
      putFloat(name + "Velocity", mod.velocity);
    }
    put("lfoCount", TriggerTesting::LfoCount(group));
    for (unsigned int n = 0; n < 2; ++n) {
      const GroupImpl::GroupLfo& lfo = TriggerTesting::Lfo(group, n);
      const std::string name = "lfo" + std::to_string(n);
      // Cell 1 of the page is the LFO's phase offset, here 0.1 and 0.3 from lfoValues.
      putFloat(name + "Phase", lfo.page[1].GetFloat());
      put(name + "SyncMode", static_cast<std::uint64_t>(lfo.syncMode));
      put(name + "CycleTicks", lfo.cycleTicks);
      putFloat(name + "CycleTicksInverse", lfo.cycleTicksInverse);
      putFloat(name + "ShapeMix", lfo.shapeMix);
      putFloat(name + "ShapeDrive", lfo.shapeDrive);
      putFloat(name + "ShapeDriveInverse", lfo.shapeDriveInverse);
    }
    put("randomState", Player().GetRandomState());
    put("songTick", Player().GetSongTick());
    // A start with flag 1 clear, such as index 0, takes its amp coefficients from the gate instead
    // of working them out.
    const auto& gate = Player().GetGateEnvParams();
    putFloat("gateAttackStep", gate.attackStep[kLane]);
    putFloat("gateHoldEnd", gate.holdEnd[kLane]);
    putFloat("gateDecayMult", gate.decayMult[kLane]);
    putFloat("gateReleaseMult", gate.releaseMult[kLane]);
    putFloat("gateSustainLevel", gate.sustainLevel[kLane]);
    json << ", \"connections\": [";
    // The address test finds the first route, which gets no comma before it.
    for (const Route& route : kRoutes)
      json << (&route == kRoutes ? "" : ", ") << "[\"" << route.sourceName << "\", \"" << route.destinationName
           << "\", " << BitsOf(route.amount) << "]";
    json << "]}";
    return json.str();
  }

  /// What the start wrote, by the script's names.
  std::map<std::string, std::uint64_t> Written() const {
    const unsigned int L = kLane;
    // The keys must match the names the script prints. increment and position are converted to
    // float first, so they are compared at float precision. Fields of features that are off are
    // listed as well, since the test looks up only the names it is given.
    std::map<std::string, std::uint64_t> fields = {
        {"random1", BitsOf(block->modulation[Slot::kModRandom1][L])},
        {"random2", BitsOf(block->modulation[Slot::kModRandom2][L])},
        {"randomState", Player().GetRandomState()},
        {"glideTarget", BitsOf(block->glideTarget[L])},
        {"glideCurrent", BitsOf(block->glideCurrent[L])},
        {"voicePitch", BitsOf(block->voicePitch[L])},
        {"triggerAmp", BitsOf(block->triggerAmp[L])},
        {"triggerPan", BitsOf(block->triggerPan[L])},
        {"gainLeft", BitsOf(block->gainLeft[L])},
        {"gainRight", BitsOf(block->gainRight[L])},
        {"rangeFirst", BitsOf(block->rangeFirst[L])},
        {"rangeLast", BitsOf(block->rangeLast[L])},
        {"increment", BitsOf(static_cast<float>(block->increment[L]))},
        {"position", BitsOf(static_cast<float>(block->position[L]))},
        {"sampleRate", BitsOf(block->sampleRate[L])},
        {"loopLengthBase", BitsOf(block->loopLengthBase[L])},
        {"loopLength", BitsOf(block->loopLength[L])},
        {"loopStart", BitsOf(block->loopStart[L])},
        {"loopEnd", BitsOf(block->loopEnd[L])},
        {"fadeOutSpan", BitsOf(block->fadeOutSpan[L])},
        {"fadeOutRate", BitsOf(block->fadeOutRate[L])},
        {"crossfadeSpan", BitsOf(block->crossfadeSpan[L])},
        {"crossfadeRate", BitsOf(block->crossfadeRate[L])}};
    for (unsigned int n = 0; n < 2; ++n) {
      fields["lfoPhase" + std::to_string(n)] = BitsOf(block->lfoPhase[n][L]);
      fields["lfo" + std::to_string(n)] = BitsOf(block->modulation[Slot::kModLfo1 + n][L]);
    }
    // Coefficients and running state live in separate structures, hence two prefixes: the amp
    // envelope gives amp.attackStep but ampEnv.phase.
    auto envelope = [&](const std::string& params, const std::string& state, const VoiceBlockState::Envelope::Parameters& p,
                        const VoiceBlockState::Envelope& s) {
      fields[params + ".attackStep"] = BitsOf(p.attackStep[L]);
      fields[params + ".holdEnd"] = BitsOf(p.holdEnd[L]);
      fields[params + ".decayMult"] = BitsOf(p.decayMult[L]);
      fields[params + ".releaseMult"] = BitsOf(p.releaseMult[L]);
      fields[params + ".sustainLevel"] = BitsOf(p.sustainLevel[L]);
      fields[state + ".phase"] = BitsOf(s.phase[L]);
      fields[state + ".stageMult"] = BitsOf(s.stageMult[L]);
      fields[state + ".fallGain"] = BitsOf(s.fallGain[L]);
      fields[state + ".baseLevel"] = BitsOf(s.baseLevel[L]);
      fields[state + ".fallSpan"] = BitsOf(s.fallSpan[L]);
      fields[state + ".level"] = BitsOf(s.level[L]);
    };
    envelope("amp", "ampEnv", block->ampEnvParams, block->ampEnv);
    for (unsigned int e = 0; e < 2; ++e) {
      const std::string n = std::to_string(e);
      envelope("mod" + n, "modEnv" + n, block->modEnvParams[e], block->modEnv[e]);
      fields["modSource" + n] = BitsOf(block->modulation[Slot::kModEnvelope1 + e][L]);
    }
    return fields;
  }

  alignas(16) DSP::Integral32 lfoValues[2][4] = {
      {DSP::Integral32(0.5f), DSP::Integral32(0.1f), DSP::Integral32(0.5f), DSP::Integral32(2)},
      {DSP::Integral32(0.5f), DSP::Integral32(0.3f), DSP::Integral32(0.5f), DSP::Integral32(2)}};
};

TEST_F(TriggerNumpy, EveryFieldAStartWritesMatchesNumpysFloat32Steps) {
  Trigger trigger;
  trigger.pitch = 0.5f;
  trigger.gain = 0.9f;
  trigger.pan = 0.125f;
  trigger.velocity = 0.7f;
  // Read as bits, 34 is 32 + 2, which sets flags 5 and 1, and 255 sets flags 0 to 7.
  for (const unsigned int index : {0u, 2u, 34u, 255u}) {
    for (const std::uint8_t reverse : {0, 1}) {
      // The seed depends on the index alone, so the forward and reverse runs draw the same
      // numbers.
      std::mt19937 random(index);
      Scramble(random);
      // Written after Scramble, so that the start meets these values whatever Scramble put there.
      block->pitchCurrent[0] = 2.5f;
      block->modulation[Slot::kModVelocity][kLane] = trigger.velocity;
      TriggerTesting::Reverse(PlayerGroup()) = reverse;
      Player().SetRandomState(0x12345678u + index);
      WriteNative(Native("start.json"), Inputs(index, trigger));
      Start(index, kLane, trigger);
      int status = 0;
      // The quotes keep spaces in a path from splitting the command, so a path must not hold a
      // single quote itself.
      const std::string expected = Run(std::string(kPython) + " '" KERF_SAMPLER_TEST_DATA "/trigger_start.py' < '" +
                                           Native("start.json") + "'",
                                       &status);
      // Ends the test at once, since the output of a failed run says nothing about the start. A
      // machine without python3 or numpy fails here instead of skipping.
      ASSERT_EQ(status, 0) << "python3 with numpy runs the script";
      const std::map<std::string, std::uint64_t> written = Written();
      // The output is read as pairs of a name and its decimal bits, split at white space, in any
      // order.
      std::istringstream lines(expected);
      unsigned int compared = 0;
      for (std::string name; lines >> name;) {
        std::uint64_t bits = 0;
        lines >> bits;
        // Checked first because at() throws for a name the map lacks.
        ASSERT_TRUE(written.count(name)) << name;
        EXPECT_EQ(written.at(name), bits) << name << " index " << index << " reverse " << int(reverse);
        ++compared;
      }
      // The loop alone would pass on empty output, so this floor makes a run that compares too
      // little fail. The map offers 62 names.
      EXPECT_GE(compared, 30u) << index;
    }
  }
}

}  // namespace
}  // namespace Sampler::Testing
