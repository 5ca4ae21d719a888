/*
 * Checks what the slice engine answers when asked from outside: its slice events as MIDI, a sample
 * stored and queried by address, file import, region records, and a state encoded and decoded
 * again. Tests that need slices start from FourSlices, whose starts, keys and beats are known, so
 * the expected numbers can be worked out by hand. The last test runs a table of cases on one
 * engine and sets the root key and the four slices again before each. Several checks compare
 * sample addresses, so an equal copy would not pass.
 */
#include "product/engine/tests/EngineTesting.h"

#include "audio/network/ParamTransaction.h"
#include "audio/sampler/Group.h"
#include "audio/sampler/Zone.h"
#include "framework/core/Encoder.h"
#include "instrument/engine/MidiFile.h"
#include "product/engine/RenderCache.h"

#include <functional>

#include <fstream>

namespace Kerf::Testing {
namespace {

using SliceEvents = Vantor::Sequence<unsigned int, Vantor::Array<unsigned int>>;

// gtest builds a new fixture for each test, so the engine is fresh per test but shared by the
// cases that one test loops over.
class EngineProperties : public EngineTest {
 public:
  // For the table of cases below.
  using EngineTest::Bursts;
  using EngineTest::Groups;
  using EngineTest::Keys;
  using EngineTest::network;
  using EngineTest::Starts;

  /// Four slices of a quarter second each on keys 36 to 39, a trim of 88200 frames and 4 beats.
  void FourSlices() {
    engine.SetSample(*Bursts("bursts.wav"), false);
    // The file is 2 s at 44100 Hz, 88200 frames, so starts 22050 frames apart cut it into four
    // equal parts of half a second.
    for (const std::int32_t position : {22050, 44100, 66150}) engine.AddSlice(position, false);
    engine.SetNumBeats(4.0);
    // A failed ASSERT leaves only this helper; the calling test goes on after it.
    ASSERT_EQ(Starts(), (std::vector<std::int32_t>{0, 22050, 44100, 66150}));
    ASSERT_EQ(Keys(), (std::vector<std::uint16_t>{36, 37, 38, 39}));
    ASSERT_EQ(engine.GetSlices().trimLength, 88200);
  }
  SliceEvents Events() {
    SliceEvents events;
    // The type in the address picks the property, so the object behind the pointer must be a
    // SliceEvents.
    engine.OnGetProperty2(Vantor::Address::Of<SliceEvents>(Vantor::Key32()), &events);
    return events;
  }
  /// The file's notes as mido reads them: "on key velocity tick" lines.
  std::string ReadWithMido(const SliceEvents& events) {
    // 384 is the ticks per beat. With the 4 beats of FourSlices the trim spans 4 * 384 = 1536
    // ticks, 384 for each slice.
    const Vantor::Array<unsigned char> file = Plexa::PackMidiFile(384, events);
    EXPECT_FALSE(file.Empty());
    WriteNative(Native("slices.mid"), std::string(file.begin(), file.end()));
    // MIDI times are deltas, so the script adds up the time of each message, also of those it does
    // not print; otherwise a skipped message would shift the notes after it.
    WriteNative(Native("read.py"),
                "import mido\n"
                "f = mido.MidiFile('" + Native("slices.mid") + "')\n"
                "print(f.ticks_per_beat)\n"
                "t = 0\n"
                "for m in f.tracks[0]:\n"
                "    t += m.time\n"
                "    if m.type in ('note_on', 'note_off'):\n"
                "        print(m.type, m.note, m.velocity, t)\n");
    int status = 0;
    const std::string out = Run(std::string(kPython) + " " + Native("read.py"), &status);
    EXPECT_EQ(status, 0) << out;
    return out;
  }
};

TEST_F(EngineProperties, SliceEventsAreOneNotePerSliceAcrossTheTrimAsAMidiFile) {
  FourSlices();
  // Bits 0 and 2 are set, so that the check at the end can tell a cleared bit 0 from a mode reset
  // as a whole.
  engine.SetMode(0b101);
  // A slice starting at frame 22050 begins at 22050 / 88200 * 1536 = tick 384. The first three
  // notes end one tick before the next begins, at 383, 767 and 1151; the last ends on the full
  // length, 1536.
  EXPECT_EQ(ReadWithMido(Events()),
            "384\n"
            "note_on 36 127 0\n"
            "note_off 36 0 383\n"
            "note_on 37 127 384\n"
            "note_off 37 0 767\n"
            "note_on 38 127 768\n"
            "note_off 38 0 1151\n"
            "note_on 39 127 1152\n"
            "note_off 39 0 1536\n");
  EXPECT_EQ(engine.GetMode(), 0b100) << "loop play is left, the other bits stay";
}

TEST_F(EngineProperties, ALastSliceWithoutAKeyHasNoEvents) {
  FourSlices();
  // Disabling the slice takes its key away, which the next line makes sure of before the events
  // are read.
  engine.Enable(*engine.GetSlices().slices[3].value.group, false);
  ASSERT_EQ(Keys().back(), Engine::Slice::kNoKey);
  const SliceEvents events = Events();
  // The fourth slice would start at tick 1152 and end at 1536. Neither time may be present, while
  // the end of the third slice at 1151 stays.
  EXPECT_EQ(events.Search(1536u), SliceEvents::kNotFound);
  EXPECT_EQ(events.Search(1152u), SliceEvents::kNotFound);
  ASSERT_NE(events.Search(1151u), SliceEvents::kNotFound);
  // From the low byte up: 0x80 is the MIDI note-off status, 0x26 is key 38 and 0x00 the velocity.
  // The ASSERT above keeps a failed search from being used as an index.
  EXPECT_EQ(events[events.Search(1151u)].value[0], 0x03002680u) << "note off of key 38";
}

TEST_F(EngineProperties, TheContentSlotLoadsAndGivesTheSample) {
  Vantor::Reference<DSP::Sample> sample = Bursts("bursts.wav");
  // The store call takes a reference to the base Object, so the same sample is wrapped again; the
  // query must give back this very address.
  Vantor::Reference<Vantor::Object> stored(sample.Get());
  engine.OnStoreObject(Vantor::Address::Of<DSP::Sample>(EngineImpl::kContentKey), stored);
  Vantor::Object* queried = nullptr;
  engine.OnQueryObject(Vantor::Address::Of<DSP::Sample>(EngineImpl::kContentKey), queried);
  EXPECT_EQ(queried, sample.Get());
  // The null sample is a real shared object, not a null pointer, so the engine has to recognise it
  // by its address or its content.
  Vantor::Reference<Vantor::Object> null(Vantor::Detail::NullInstance<DSP::Sample>::instance);
  engine.OnStoreObject(Vantor::Address::Of<DSP::Sample>(EngineImpl::kContentKey), null);
  EXPECT_EQ(&engine.GetSample(), sample.Get()) << "the null sample changes nothing";
}

TEST_F(EngineProperties, ImportingAFileThatIsNoSampleFailsAndChangesNothing) {
  Vantor::Reference<DSP::Sample> sample = Bursts("bursts.wav");
  engine.SetSample(*sample, true);
  WriteNative(Native("text.wav"), "no audio here");
  Vantor::WString error;
  EXPECT_FALSE(engine.OnImport(Path("text.wav"), error));
  EXPECT_EQ(&engine.GetSample(), sample.Get());
  // A real WAV goes through the same call, which shows that the failure above came from the
  // content of text.wav.
  EXPECT_TRUE(engine.OnImport(Path("bursts.wav"), error));
}

TEST_F(EngineProperties, TheREXRenderingOfAPlainSampleIsTheNullSample) {
  engine.SetSample(*Bursts("bursts.wav"), true);
  // Starts out empty, so finding the null instance in it afterwards shows that the engine answered
  // with an object instead of leaving the reference alone.
  Vantor::Reference<DSP::Sample> played;
  engine.OnGetProperty2(Vantor::Address::Of<Vantor::Reference<DSP::Sample>>(EngineImpl::kREXRenderingKey), &played);
  EXPECT_EQ(played.Get(), Vantor::Detail::NullInstance<DSP::Sample>::instance);
}

using Regions = Vantor::Array<Vantor::Data::Dynamic>;

// The fields of a region record that the cases read: a nested parameter record holding the gain,
// and beside it the trim start and the key. They must equal the keys the engine writes, or the
// reads below return their fallback values.
constexpr Vantor::Key32 kParametersKey{0x01EB2C79u};
constexpr Vantor::Key32 kGainKey{0x7C85A904u};
constexpr Vantor::Key32 kTrimKey{0x7C8D1241u};
constexpr Vantor::Key32 kKeySpanKey{0x15723891u};

/// The nested record under key of record, or null.
Vantor::Data::Dynamic* Nested(Vantor::Data::Dynamic& record, Vantor::Key32 key) {
  Vantor::Object* found = nullptr;
  record.OnQueryObject(Vantor::Address::Of<Vantor::Data::Dynamic>(key), found);
  return static_cast<Vantor::Data::Dynamic*>(found);
}

// Parameter 2 of a group is the value that a region record carries as its gain.
float Gain(Sampler::Group& group) { return Nodal::GetReal(group.GetParameters(), 2); }

// The check is a plain lambda, not a member of the fixture, so it gets the fixture and the engine
// passed in. An ASSERT in it ends that case alone.
struct RegionCase {
  const char* behaviour;
  std::function<void(EngineProperties& test, EngineImpl& engine)> check;
};

// The engine's answers to region exchange, to its settings' notifications
// and to a decode, each case on four fresh slices (FourSlices).
const RegionCase kRegionCases[] = {
    {"three slices give three region records, each with its own parameters",
     [](EngineProperties& test, EngineImpl& engine) {
       engine.RemoveSlice(*engine.GetSlices().slices[3].value.group, false);
       const auto groups = test.Groups();
       // Gains of 0, 0.25 and 0.5 differ, so records that shared one set of parameters would show.
       for (std::size_t i = 0; i < groups.size(); ++i) Nodal::SetReal(groups[i]->GetParameters(), 2, 0.25f * static_cast<float>(i));
       Regions regions;
       engine.GetRegions(regions);
       ASSERT_EQ(regions.GetSize(), 3u);
       for (unsigned int i = 0; i < 3; ++i) {
         Vantor::Data::Dynamic* parameters = Nested(regions[i], kParametersKey);
         ASSERT_NE(parameters, nullptr);
         const Sampler::Group& group = *engine.GetSlices().slices[i].value.group;
         // The fallbacks -1, -1 and 0 lie outside the expected values (gains from 0 to 0.5, starts
         // from 0, keys from 36), so a missing field fails.
         EXPECT_FLOAT_EQ(ReadValue<float>(*parameters, kGainKey, -1.0f), Nodal::GetReal(group.GetParameters(), 2));
         EXPECT_EQ(ReadValue<std::int32_t>(regions[i], kTrimKey, -1), engine.GetSlices().slices[i].value.start);
         EXPECT_EQ(ReadValue<std::uint8_t>(regions[i], kKeySpanKey, 0), 36 + i);
       }
     }},
    {"setting regions applies the first record's gain to every slice",
     [](EngineProperties& test, EngineImpl& engine) {
       Nodal::SetReal(test.Groups()[0]->GetParameters(), 2, 0.5f);
       Regions regions;
       engine.GetRegions(regions);
       // The expected gain is read from the record itself, before SetRegions can change the
       // groups.
       const float first = ReadValue<float>(*Nested(regions[0], kParametersKey), kGainKey, -1.0f);
       engine.SetRegions(regions);
       EXPECT_EQ(engine.GetSample().GetFrames(), 88200u);
       for (Sampler::Group* group : test.Groups()) EXPECT_FLOAT_EQ(Gain(*group), first);
     }},
    // An empty array used to have its first record read all the same.
    {"an empty region array changes nothing",
     [](EngineProperties& test, EngineImpl& engine) {
       const auto before = test.Starts();
       DSP::Sample* sample = &engine.GetSample();
       engine.SetRegions(Regions());
       EXPECT_EQ(test.Starts(), before);
       EXPECT_EQ(&engine.GetSample(), sample);
     }},
    {"a record without keys loads the null sample over its whole length",
     [](EngineProperties&, EngineImpl& engine) {
       Regions regions;
       regions.Append(Vantor::Data::Dynamic());
       engine.SetRegions(regions);
       EXPECT_EQ(&engine.GetSample(), Vantor::Detail::NullInstance<DSP::Sample>::instance);
       // The second part of the trim is its length, not its end, so it must equal the frame count.
       EXPECT_EQ(engine.GetSampleRef().GetTrim().Get<1>(), static_cast<std::int32_t>(engine.GetSample().GetFrames()));
     }},
    {"a decoded state with two zones keeps and plays the first",
     [](EngineProperties& test, EngineImpl& engine) {
       // One second is 44100 frames against the 88200 of bursts.wav, so the frame count tells
       // after decoding which zone was kept.
       Vantor::Reference<DSP::Sample> other = test.Bursts("other.wav", {0.0}, 1.0);
       new (Vantor::Heap{}) Sampler::Zone(engine.GetComponent(), *other);
       ASSERT_EQ(engine.GetComponent().GetZones().GetCount(), 2u);
       Vantor::Array<unsigned char> state;
       Vantor::Data::Encoder encoder(state);
       // Encoding returns the version of the chunk, and decoding needs that same number to read
       // it.
       const std::uint32_t version = engine.OnEncodeChunk(encoder);
       Vantor::Data::Decoder decoder(state.GetView());
       Vantor::WString error;
       ASSERT_TRUE(engine.OnDecodeChunk(version, decoder, false, error));
       EXPECT_EQ(engine.GetComponent().GetZones().GetCount(), 1u);
       EXPECT_EQ(engine.GetSample().GetFrames(), 88200u);
       EXPECT_EQ(engine.GetTailDefault(), 1);
     }},
    {"a change makes the tail default follow a REX sample",
     [](EngineProperties&, EngineImpl& engine) {
       // The tag alone makes the sample count as REX here; the list of points is empty.
       DSP::Sample::Transients::Store(engine.GetSample(), Vantor::Key32(), {}, EngineImpl::kREXTag);
       // Stands for any change: it makes the engine work out its tail default again, now from the
       // REX tag.
       engine.SetRootKey(40);
       EXPECT_EQ(engine.GetTailDefault(), 0);
       engine.GetPropertySet().Reset();
       EXPECT_EQ(engine.GetTailDefault(), 1) << "a reset turns tails on";
     }},
    {"a rendering held elsewhere survives a change, one held by the cache alone goes",
     [](EngineProperties&, EngineImpl& engine) {
       RenderCache& cache = engine.GetPlayback().renderings;
       // This reference lasts to the end of the case, so the cache is not the only holder; the
       // rendering stored under "alone" has no other.
       Vantor::Reference<DSP::Sample> held(new (Vantor::Heap{}) TemporarySample(Vantor::WString(L"held"), 44100.0f, 1, 16));
       cache.Store(RenderCache::Key(Vantor::Key32(L"held"), 0, 16, 0.0f), *held);
       cache.Store(RenderCache::Key(Vantor::Key32(L"alone"), 0, 16, 0.0f),
                   *new (Vantor::Heap{}) TemporarySample(Vantor::WString(L"alone"), 44100.0f, 1, 16));
       engine.SetRootKey(40);
       EXPECT_EQ(cache.Find(RenderCache::Key(Vantor::Key32(L"held"), 0, 16, 0.0f)), held.Get());
       EXPECT_EQ(cache.Find(RenderCache::Key(Vantor::Key32(L"alone"), 0, 16, 0.0f)), nullptr);
     }},
    {"undo and redo of a key assignment rebuild the keys",
     [](EngineProperties& test, EngineImpl& engine) {
       engine.SetNote(*test.Groups()[0], 60);
       // Kept as a whole to compare with after the redo; only the first key is known to be 60.
       const auto assigned = test.Keys();
       ASSERT_EQ(assigned[0], 60);
       test.network->Undo();
       EXPECT_EQ(test.Keys(), (std::vector<std::uint16_t>{36, 37, 38, 39}));
       test.network->Redo();
       EXPECT_EQ(test.Keys(), assigned);
     }},
};

TEST_F(EngineProperties, RegionExchangeNotificationsAndDecodeKeepTheEngineConsistent) {
  for (const RegionCase& test : kRegionCases) {
    SCOPED_TRACE(test.behaviour);
    EngineProperties& self = *this;
    // Two cases leave the root key at 40, and FourSlices asserts keys counted from 36.
    engine.SetRootKey(kDefaultRootKey);
    FourSlices();
    test.check(self, engine);
  }
}

}  // namespace
}  // namespace Kerf::Testing
