/*
 * Checks how play state, host sync and tempo travel between the transport, the host input that
 * runs the clock, and two stores. A plug-in keeps its flags and tempo in the module's property
 * set; the standalone program keeps its flags in the global settings and only the tempo in the
 * set. Most tests choose the application type, build a Transport on the rig's engine, then change
 * or decode state and compare the host input with the stores. Tempi are in beats per second, so
 * 2.0 is 120 BPM.
 */
#include "instrument/engine/Transport.h"

#include "audio/network/Transaction.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/file/PropertySet.h"
#include "instrument/engine/tests/HostedEngine.h"
#include "shell/GlobalSettings.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>

namespace Plexa::Engine {
namespace {

using Testing::ApplicationType;
using Vantor::File::PropertySet;

// Lowest byte first, the order that StoredFloat's memcpy expects on a little-endian machine.
Vantor::Array<unsigned char> FloatBytes(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  return {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
          static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
}

/// The float stored under key in store, or none.
std::optional<float> StoredFloat(Vantor::Data::Dynamic& store, Vantor::Key32 key) {
  const ORV::Bytes* stored = ORV::FindSetting(store, key);
  // A value of another size counts as not stored, so the copy below never reads past it.
  if (!stored || stored->GetValue().GetSize() != 4) return std::nullopt;
  float value;
  std::memcpy(&value, stored->GetValue().GetData(), sizeof value);
  return value;
}

// None and 0 differ: 0 means stopped without sync, none means that no single byte was stored.
std::optional<unsigned int> StoredFlags(Vantor::Data::Dynamic& store) {
  const ORV::Bytes* stored = ORV::FindSetting(store, Transport::kTransportFlagsKey);
  if (!stored || stored->GetValue().GetSize() != 1) return std::nullopt;
  return stored->GetValue()[0];
}

/// Decodes into set a property set that fill made.
void DecodeInto(PropertySet& set, const std::function<void(PropertySet&)>& fill) {
  // Filling a separate set and passing it on as bytes makes the target see one load, as with a
  // preset, and not a series of single changes.
  PropertySet source;
  fill(source);
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  source.Encode(encoder);
  Vantor::Data::Decoder decoder(bytes);
  // A failed ASSERT leaves only this helper; the calling test runs on.
  ASSERT_TRUE(set.Decode(decoder));
}

class TransportTest : public Testing::HostedEngineTest {
 protected:
  // These look the object up on each call because rig.emplace() replaces the whole engine; a
  // reference kept across it would dangle.
  Nodal::ExtIn& In() { return rig->in; }
  PropertySet& ModuleSet() { return rig->engine.GetPropertySet(); }
  Vantor::Data::Dynamic& GlobalSettings() { return ORV::global->GetSettings(); }
};

TEST_F(TransportTest, NothingStoredGivesEachDeliverableItsDefault) {
  struct Case {
    unsigned char type;
    bool sync;
    bool playing;
  };
  for (const Case& c : {Case{Vantor::System::kApplicationStandalone, false, true},
                        Case{Vantor::System::kApplicationVST, true, false},
                        Case{Vantor::System::kApplicationAudioUnit, true, false}}) {
    // A fresh engine for each type, so nothing stored by the round before hides the default. The
    // type is set before the Transport is built, since the defaults depend on it.
    rig.emplace();
    const ApplicationType type(c.type);
    const Transport transport(rig->engine);
    EXPECT_EQ(In().ExternalSyncEnabled(), c.sync) << int{c.type};
    EXPECT_EQ(In().GetTransport().playing, c.playing) << int{c.type};
    EXPECT_EQ(In().GetTransport().tempo, 2.0f) << int{c.type};
  }
}

TEST_F(TransportTest, ATempoIsStoredAtOnceUnlessTheHostInputIgnoresIt) {
  {
    Transport transport(rig->engine);  // standalone: no sync
    transport.SetTempo(2.5);
    EXPECT_EQ(StoredFloat(ModuleSet(), Transport::kTransportTempoKey), 2.5f);
    EXPECT_EQ(StoredFlags(GlobalSettings()), Transport::kPlayingBit);
    EXPECT_EQ(StoredFlags(ModuleSet()), std::nullopt) << "the standalone keeps its flags with the settings";
  }
  rig.emplace();
  const ApplicationType plugin(Vantor::System::kApplicationVST);
  Transport transport(rig->engine);
  // A plug-in follows the host by default, so the input refuses 2.5. What gets stored is the tempo
  // the input really has, 2.0, not the one asked for.
  transport.SetTempo(2.5);
  EXPECT_EQ(In().GetTransport().tempo, 2.0f);
  EXPECT_EQ(StoredFloat(ModuleSet(), Transport::kTransportTempoKey), 2.0f);
  EXPECT_EQ(StoredFlags(ModuleSet()), Transport::kExternalSyncBit);
}

TEST_F(TransportTest, EncodingTheModuleStoresTheTransportState) {
  const ApplicationType plugin(Vantor::System::kApplicationVST);
  Transport transport(rig->engine);
  // Sync goes off first, because an input that follows the host ignores Play and SetBPS.
  transport.EnableExternalSync(false);
  // These two changes bypass the transport, so the stores can only learn of them when the set is
  // encoded.
  In().Play(true);
  In().SetBPS(3.0);
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  ModuleSet().Encode(encoder);
  EXPECT_EQ(StoredFlags(ModuleSet()), Transport::kPlayingBit);
  EXPECT_EQ(StoredFloat(ModuleSet(), Transport::kTransportTempoKey), 3.0f);
}

TEST_F(TransportTest, EveryStoredFlagsByteOfAPluginReadsBackAsStoredWithItsTempo) {
  // A plug-in state holding 3 (playing, following the host) used to come
  // back as 2: the clock was started after the sync, which ignores it. The
  // tempo was set after the sync too: a state following the host came back
  // with the tempo the instance had before.
  const ApplicationType plugin(Vantor::System::kApplicationVST);
  constexpr float kTempo = 2.5f;
  // The two flag bits give four states, 0 to 3.
  for (unsigned char flags = 0; flags < 4; ++flags) {
    // True decodes into a set that a transport already watches; false decodes first and lets the
    // new transport pick the state up.
    for (const bool existing : {false, true}) {
      rig.emplace();
      std::optional<Transport> transport;
      if (existing) transport.emplace(rig->engine);
      {
        const Nodal::TransactionContext context(Nodal::kContextTransaction);
        DecodeInto(ModuleSet(), [flags](PropertySet& state) {
          ORV::StoreSetting(state, Transport::kTransportFlagsKey, Vantor::Array<unsigned char>{flags});
          ORV::StoreSetting(state, Transport::kTransportTempoKey, FloatBytes(kTempo));
        });
      }
      if (!existing) transport.emplace(rig->engine);
      Vantor::Array<unsigned char> bytes;
      Vantor::Data::Encoder encoder(bytes);
      // Encoding writes the live state over the decoded one, so the stored values checked below
      // come from the transport and not from the preset bytes.
      ModuleSet().Encode(encoder);
      EXPECT_EQ(StoredFlags(ModuleSet()), flags) << int{flags} << (existing ? " into a transport" : " before one");
      EXPECT_EQ(In().GetTransport().playing, (flags & Transport::kPlayingBit) != 0) << int{flags};
      EXPECT_EQ(In().ExternalSyncEnabled(), (flags & Transport::kExternalSyncBit) != 0) << int{flags};
      EXPECT_EQ(StoredFloat(ModuleSet(), Transport::kTransportTempoKey), kTempo) << int{flags};
      EXPECT_EQ(In().GetTransport().tempo, kTempo) << int{flags};
    }
  }
}

TEST_F(TransportTest, TheStandaloneFlagsOutliveTheProgramAndIgnoreThePreset) {
  {
    Transport transport(rig->engine);
    // Stopped is the opposite of the standalone default, so finding it again below shows that it
    // was read from the settings.
    transport.Play(false);
  }
  // The rig goes before the settings close, and opening them again stands for a new start of the
  // program.
  rig.reset();
  CloseAll();
  Open();
  rig.emplace();
  DecodeInto(ModuleSet(), [](PropertySet& preset) {
    // The preset asks for playing; the standalone must not follow it.
    ORV::StoreSetting(preset, Transport::kTransportFlagsKey, Vantor::Array<unsigned char>{Transport::kPlayingBit});
  });
  const Transport transport(rig->engine);
  EXPECT_FALSE(In().GetTransport().playing);
  EXPECT_FALSE(In().ExternalSyncEnabled());
}

TEST_F(TransportTest, AResetSetsTheTempoAndKeepsPlayAndSync) {
  Transport transport(rig->engine);
  transport.SetTempo(3.0);
  // The tempo lives in the set and returns to 2.0. The flags live in the global settings, which
  // this Reset does not touch.
  ModuleSet().Reset();
  EXPECT_EQ(In().GetTransport().tempo, 2.0f);
  EXPECT_TRUE(In().GetTransport().playing);
  EXPECT_FALSE(In().ExternalSyncEnabled());
}

TEST_F(TransportTest, TheOfflineRenderersDecodeLeavesTheTransportAlone) {
  const ApplicationType plugin(Vantor::System::kApplicationVST);
  const Transport transport(rig->engine);
  // Playing, without sync, at 3.0: all three differ from the plug-in defaults, so a decode that
  // takes effect cannot go unnoticed.
  const auto stopped = [](PropertySet& state) {
    ORV::StoreSetting(state, Transport::kTransportFlagsKey, Vantor::Array<unsigned char>{Transport::kPlayingBit});
    ORV::StoreSetting(state, Transport::kTransportTempoKey, FloatBytes(3.0f));
  };
  {
    // Under this context the decode fills the set but must not move the host input. The same state
    // decoded again after the scope does take effect, which shows that the context made the
    // difference.
    const Nodal::TransactionContext rendering(3);
    DecodeInto(ModuleSet(), stopped);
  }
  EXPECT_TRUE(In().ExternalSyncEnabled());
  EXPECT_EQ(In().GetTransport().tempo, 2.0f);
  DecodeInto(ModuleSet(), stopped);
  EXPECT_FALSE(In().ExternalSyncEnabled());
  EXPECT_TRUE(In().GetTransport().playing);
  EXPECT_EQ(In().GetTransport().tempo, 3.0f);
}

TEST_F(TransportTest, AStoredTempoNoViewCouldSetKeepsTheTempoAndTheClockFinite) {
  // Such tempi used to reach the host input unchecked: a negative one ran
  // the clock's tick loop forever, a huge one flooded every block.
  Transport transport(rig->engine);
  struct Case {
    std::optional<float> stored;
    unsigned int bytes;
    float expected;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float infinity = std::numeric_limits<float>::infinity();
  // A readable tempo outside the range keeps the current 3.0: 1/120 is 0.5 BPM and 17 is 1020 BPM,
  // while 999.9 BPM still passes. A value of the wrong size, or none, gives the default of 2.0
  // instead.
  for (const Case& c : {Case{-1.0f, 4, 3.0f}, Case{0.0f, 4, 3.0f}, Case{nan, 4, 3.0f}, Case{1e9f, 4, 3.0f},
                        Case{infinity, 4, 3.0f}, Case{1.0f / 120.0f, 4, 3.0f}, Case{17.0f, 4, 3.0f},
                        Case{2.5f, 4, 2.5f}, Case{999.9f / 60.0f, 4, 999.9f / 60.0f}, Case{2.5f, 2, 2.0f},
                        Case{std::nullopt, 0, 2.0f}}) {
    // Set anew for each case, so that 3.0 means kept and 2.0 means default.
    transport.SetTempo(3.0);
    DecodeInto(ModuleSet(), [&c](PropertySet& state) {
      if (!c.stored) return;
      Vantor::Array<unsigned char> bytes = FloatBytes(*c.stored);
      // Cuts the value to two bytes for the case of a wrong size.
      bytes.SetSize(c.bytes);
      ORV::StoreSetting(state, Transport::kTransportTempoKey, std::move(bytes));
    });
    const float stored = c.stored.value_or(0.0f);
    EXPECT_EQ(In().GetTransport().tempo, c.expected) << stored << " in " << c.bytes << " bytes";
    // The clock steps by this distance, so it must stay finite and above one sample whatever was
    // stored.
    const double spacing = In().GetSamplesPerTick();
    EXPECT_TRUE(std::isfinite(spacing) && spacing > 1.0) << stored;
  }
}

TEST_F(TransportTest, ATransportThatOutlivesItsHostInputChangesNothing) {
  Transport transport(rig->engine);
  rig->in.Detach(rig->access);
  transport.Play(false);
  transport.SetTempo(3.0);
  ModuleSet().Reset();
  // SetTempo would otherwise have stored 3.0 at once; without its input the transport writes
  // nothing.
  EXPECT_EQ(StoredFloat(ModuleSet(), Transport::kTransportTempoKey), std::nullopt);
}

TEST_F(TransportTest, ItsReadsAndRestartGoToTheHostInput) {
  Transport transport(rig->engine);
  In().EnableExternalSync(false);
  In().Play(true);
  In().SetBPS(2.5);
  // Moves away from the start, so that Restart has a position to undo.
  In().SetSongPosition(96);
  EXPECT_TRUE(transport.IsPlaying());
  EXPECT_EQ(transport.GetTempo(), 2.5f);
  EXPECT_FALSE(transport.ExternalSyncEnabled());
  transport.Restart();
  EXPECT_EQ(In().GetTickCounter(), 0u);
  Vantor::Signal<bool, float> idle;
  Vantor::SignalListener<bool, float> listener(idle, [](bool, float) {});
  // The listener begins on a signal of its own; attaching takes it off that one, which leaves idle
  // without a first listener.
  transport.AttachTransportListener(listener);
  EXPECT_EQ(idle.GetFirst(), nullptr) << "moved to the host input";
}

TEST_F(TransportTest, WithoutAHostInputItReadsAsStoppedAtTheDefaultTempo) {
  // This network has an engine but no host input, so the reads fall back to constants and Restart
  // has nothing to act on.
  Testing::EngineNetwork bare;
  Transport transport(bare.Add<Testing::ClockedEngine>());
  EXPECT_FALSE(transport.IsPlaying());
  EXPECT_EQ(transport.GetTempo(), Transport::kDefaultTempo);
  EXPECT_FALSE(transport.ExternalSyncEnabled());
  transport.Restart();
  Vantor::Signal<bool, float> idle;
  Vantor::SignalListener<bool, float> listener(idle, [](bool, float) {});
  transport.AttachTransportListener(listener);
  EXPECT_EQ(idle.GetFirst(), &listener) << "it stays where it was";
}

}  // namespace
}  // namespace Plexa::Engine
