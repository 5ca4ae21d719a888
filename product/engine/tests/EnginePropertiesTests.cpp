#include "product/engine/tests/EngineTesting.h"

#include "instrument/engine/MidiFile.h"

#include <fstream>

namespace Kerf::Testing {
namespace {

using SliceEvents = Vantor::Sequence<unsigned int, Vantor::Array<unsigned int>>;

class EngineProperties : public EngineTest {
 protected:
  /// Four slices of a quarter second each on keys 36 to 39, a trim of 88200 frames and 4 beats.
  void FourSlices() {
    engine.SetSample(*Bursts("bursts.wav"), false);
    for (const std::int32_t position : {22050, 44100, 66150}) engine.AddSlice(position, false);
    engine.SetNumBeats(4.0);
    ASSERT_EQ(Starts(), (std::vector<std::int32_t>{0, 22050, 44100, 66150}));
    ASSERT_EQ(Keys(), (std::vector<std::uint16_t>{36, 37, 38, 39}));
    ASSERT_EQ(engine.GetSlices().trimLength, 88200);
  }
  SliceEvents Events() {
    SliceEvents events;
    engine.OnGetProperty2(Vantor::Address::Of<SliceEvents>(Vantor::Key32()), &events);
    return events;
  }
  /// The file's notes as mido reads them: "on key velocity tick" lines.
  std::string ReadWithMido(const SliceEvents& events) {
    const Vantor::Array<unsigned char> file = Plexa::PackMidiFile(384, events);
    EXPECT_FALSE(file.Empty());
    WriteNative(Native("slices.mid"), std::string(file.begin(), file.end()));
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
  engine.SetMode(0b101);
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
  engine.Enable(*engine.GetSlices().slices[3].value.group, false);
  ASSERT_EQ(Keys().back(), Engine::Slice::kNoKey);
  const SliceEvents events = Events();
  EXPECT_EQ(events.Search(1536u), SliceEvents::kNotFound);
  EXPECT_EQ(events.Search(1152u), SliceEvents::kNotFound);
  ASSERT_NE(events.Search(1151u), SliceEvents::kNotFound);
  EXPECT_EQ(events[events.Search(1151u)].value[0], 0x03002680u) << "note off of key 38";
}

TEST_F(EngineProperties, TheContentSlotLoadsAndGivesTheSample) {
  Vantor::Reference<DSP::Sample> sample = Bursts("bursts.wav");
  Vantor::Reference<Vantor::Object> stored(sample.Get());
  engine.OnStoreObject(Vantor::Address::Of<DSP::Sample>(EngineImpl::kContentKey), stored);
  Vantor::Object* queried = nullptr;
  engine.OnQueryObject(Vantor::Address::Of<DSP::Sample>(EngineImpl::kContentKey), queried);
  EXPECT_EQ(queried, sample.Get());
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
  EXPECT_TRUE(engine.OnImport(Path("bursts.wav"), error));
}

TEST_F(EngineProperties, TheREXRenderingOfAPlainSampleIsTheNullSample) {
  engine.SetSample(*Bursts("bursts.wav"), true);
  Vantor::Reference<DSP::Sample> played;
  engine.OnGetProperty2(Vantor::Address::Of<Vantor::Reference<DSP::Sample>>(EngineImpl::kREXRenderingKey), &played);
  EXPECT_EQ(played.Get(), Vantor::Detail::NullInstance<DSP::Sample>::instance);
}

}  // namespace
}  // namespace Kerf::Testing
