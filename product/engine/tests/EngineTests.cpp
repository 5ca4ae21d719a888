/*
 * Drives the slice engine as an editor would: loading samples, splitting, adding and removing
 * slices, and flipping switches. The results are read back as slice starts, stored settings and
 * undo step names. Undo is itself a probe here: the state one step back shows what was recorded as
 * a step of its own. GroupAt follows the order of the slices, while Groups follows that of the
 * component's groups.
 */
#include "product/engine/tests/EngineTesting.h"

#include "audio/network/ParamTransaction.h"
#include "instrument/engine/InterfaceObject.h"
#include "instrument/engine/Label.h"
#include "instrument/engine/Transport.h"
#include "product/engine/SliceLoop.h"

namespace Kerf::Testing {
namespace {

class Engines : public EngineTest {
 protected:
  Sampler::Group& GroupAt(unsigned int index) { return *engine.GetSlices().slices[index].value.group; }
};

TEST_F(Engines, CreationDeclaresTheInterfacesAndGivesTheTransportAndColour) {
  EXPECT_EQ(Plexa::Engine::FindInterface<Plexa::Engine::iSampler>(engine), &engine);
  // The interface is a base of the engine and may lie at another address inside it, so the cast
  // gives the pointer to expect.
  EXPECT_EQ(Plexa::Engine::FindInterface<Plexa::Engine::iDrumMap>(engine),
            static_cast<Plexa::Engine::iDrumMap*>(&engine));
  Vantor::Object* transport = nullptr;
  engine.OnQueryObject(Vantor::Address::Of<Plexa::Engine::Transport>(Vantor::Key32()), transport);
  ASSERT_NE(transport, nullptr);
  EXPECT_TRUE(transport->IsA<Plexa::Engine::Transport>());
  // Holds before a sample is loaded: a new engine already has a first group, and that counts as
  // last played.
  EXPECT_EQ(engine.GetLastPlayed().GetIndex(), Groups()[0]->GetIndex());
}

TEST_F(Engines, ASampleWithoutReslicingIsOneSliceOverTheTrim) {
  engine.SetSample(*Bursts("drum loop.wav"), false);
  EXPECT_EQ(Starts(), std::vector<std::int32_t>{0});
  EXPECT_EQ(engine.GetSlices().slices[0].value.length, 88200);
  EXPECT_EQ(&engine.GetLastPlayed(), Groups()[0]);
  EXPECT_EQ(Text(Plexa::GetLabel(engine, {}).GetView()), L"drum loop");
  // Loading recorded two steps: the first undo takes back the name, the second the sample.
  network->Undo();
  EXPECT_EQ(Text(Plexa::GetLabel(engine, {}).GetView()), L"Kerf") << "the rename was its own step";
  network->Undo();
  EXPECT_EQ(&engine.GetSample(), Vantor::Detail::NullInstance<DSP::Sample>::instance);
}

TEST_F(Engines, ASampleWithALoopIsTrimmedToItAndReslicedWithTheStoredMode) {
  engine.SetSample(*Bursts("plain.wav"), false);
  engine.Split(5, true);
  // Stored only to be dropped: loading the looped sample must clear this value.
  engine.SetNumBeats(8.0);
  DSP::Sample& looped = *Bursts("looped.wav");
  // Both ends belong to the loop: 66149 - 22050 + 1 = 44100 frames, the trim length expected
  // below.
  DSP::SetLoop(looped, 22050, 66149);
  engine.SetSample(looped, true);
  EXPECT_EQ(engine.GetSampleRef().GetTrim(), (Sampler::SampleRef::Range{22050, 44100}));
  EXPECT_EQ(Starts().size(), 8u);
  EXPECT_EQ(Starts()[0], 22050);
  EXPECT_FALSE(HasValue(engine.GetPropertySet(), kBeats)) << "the beats come from the new sample";
}

TEST_F(Engines, AREXSampleHasNoTailsAndDetectionForgetsItsSlicePoints) {
  DSP::Sample& rex = *Bursts("loop.rx2");
  // The content is a plain WAV; the tag makes it a REX sample, and its two points become the
  // slices.
  DSP::Sample::Transients::Store(rex, Vantor::Key32(), {{0, 1.0f}, {30000, 1.0f}}, Vantor::Key32("REX"));
  engine.SetSample(rex, true);
  EXPECT_EQ(Starts(), (std::vector<std::int32_t>{0, 30000}));
  EXPECT_EQ(engine.GetSlices().flags & Engine::Slice::kTail, 0u);
  EXPECT_EQ(engine.GetResolution(), 2.0f);
  // Detection finds the four bursts and replaces the stored points, with a new tag, so the sample
  // no longer counts as REX.
  engine.Detect(0.75f);
  EXPECT_EQ(Starts().size(), 4u);
  EXPECT_EQ(DSP::Sample::Transients::Find(rex, Vantor::Key32())->tag, Vantor::Key32("Kerf"));
  EXPECT_EQ(engine.GetResolution(), 1.0f);
}

TEST_F(Engines, TheBeatCountReappliesOnlyAnUneditedGrid) {
  engine.SetSample(*Bursts("bursts.wav", {0.0}, 2.0, 4), false);
  engine.Split(4, false);
  ASSERT_EQ(Starts().size(), 4u);
  // The grid of 4 had one slice per beat, so 8 beats give 8 slices. 8 beats in 2 s are 240 BPM.
  engine.SetNumBeats(8.0);
  EXPECT_EQ(Starts().size(), 8u);
  EXPECT_DOUBLE_EQ(engine.GetBPM(), 240.0);
  // Makes 9 slices and marks the grid as edited, so the next beat count leaves them alone.
  engine.AddSlice(1000, false);
  engine.SetNumBeats(2.0);
  EXPECT_EQ(Starts().size(), 9u) << "edited by hand";
  engine.Split(3, true);
  engine.SetNumBeats(16.0);
  EXPECT_EQ(Starts().size(), 2u) << "a split ignores beats";
  // The tempo still follows the beats though the slices do not: 16 beats in 2 s are 480 BPM.
  EXPECT_DOUBLE_EQ(engine.GetBPM(), 480.0);
}

TEST_F(Engines, AnAddedSliceCopiesTheSettingsBeforeItButNotItsLoopLengthOrShift) {
  engine.SetSample(*Bursts("bursts.wav"), false);
  engine.AddSlice(40000, false);
  Sampler::Group& source = GroupAt(0);
  Nodal::SetReal(source.GetParameters(), 2, 0.25f);
  // The source runs from 0 to 40000, so a length of 30000 reaches past the slice added at 20000
  // and has to go when that one cuts it.
  engine.SetSliceProperty(source, kLength, std::int32_t{30000}, L"Set Length");
  engine.SetSliceProperty(source, kShift, std::int32_t{100}, L"Set Shift");
  engine.SetLoopFlag(source, Engine::kLoopEnabled, true);
  Sampler::Group& added = engine.AddSlice(20000, true);
  EXPECT_EQ(NewestStep(), L"Add Slice");
  EXPECT_EQ(&engine.GetLastPlayed(), &added);
  EXPECT_EQ(Starts(), (std::vector<std::int32_t>{0, 20000, 40000}));
  EXPECT_EQ(Nodal::GetReal(added.GetParameters(), 2), 0.25f);
  for (const Vantor::Key32 key : {kLoop, kLength, kShift}) EXPECT_FALSE(HasValue(SettingsOf(added), key));
  EXPECT_FALSE(HasValue(SettingsOf(source), kLength)) << "the cut slice now ends at the new one";
  EXPECT_TRUE(StoredSliceData().IsEdited());
  // A slice already starts at this position, so it is returned and none is added.
  EXPECT_EQ(&engine.AddSlice(20000, true), &added);
  EXPECT_EQ(Starts().size(), 3u);
}

TEST_F(Engines, RemovingTheFirstSliceHandsTheTrimStartOnAndTheLastStays) {
  engine.SetSample(*Bursts("bursts.wav"), false);
  engine.AddSlice(40000, false);
  // The slice left over moves from 40000 to 0, so the trim has no gap at its start.
  engine.RemoveSlice(GroupAt(0), true);
  EXPECT_EQ(Starts(), std::vector<std::int32_t>{0});
  engine.RemoveSlice(GroupAt(0), true);
  EXPECT_EQ(Starts(), std::vector<std::int32_t>{0});
  // One undo brings back both slices, so the refused removal of the last slice recorded no step.
  network->Undo();
  EXPECT_EQ(Starts(), (std::vector<std::int32_t>{0, 40000}));
}

TEST_F(Engines, SwitchesOfTheEngineAndItsSlices) {
  EXPECT_FALSE(engine.PolyEnabled()) << "one voice by default";
  engine.EnablePoly(true);
  EXPECT_EQ(NewestStep(), L"Enable Cut Voices");
  EXPECT_EQ(engine.GetComponent().GetPolyphony(), 32u);
  engine.EnablePoly(false);
  EXPECT_EQ(NewestStep(), L"Disable Cut Voices");
  EXPECT_FALSE(engine.PolyEnabled());
  engine.SetMode(4);
  EXPECT_EQ(engine.GetMode(), 4);
  EXPECT_EQ(engine.GetRootKey(), 36);
  engine.SetRootKey(48);
  EXPECT_EQ(engine.GetRootKey(), 48);
  Sampler::Group& slice = GroupAt(0);
  engine.SetChokeGroup(slice, 3);
  EXPECT_EQ(NewestStep(), L"Set Choke Group");
  EXPECT_EQ(engine.GetSlices().slices[0].value.chokeGroup, 3);
  engine.Enable(slice, false);
  // The step has this name although the slice was switched off, unlike the two names for cut
  // voices above.
  EXPECT_EQ(NewestStep(), L"Enable Slice");
  EXPECT_EQ(ReadValue<std::uint32_t>(SettingsOf(slice), kProperties, 0), 0x100u);
  EXPECT_FALSE(engine.HasLength(slice));
  engine.StartNoteLearn(slice);
  EXPECT_TRUE(engine.IsNoteLearning());
  engine.CancelNoteLearn();
  EXPECT_FALSE(engine.IsNoteLearning());
  engine.SetFocus(Vantor::Key32(0x7777u));
  EXPECT_EQ(engine.GetFocus(), Vantor::Key32(slice.GetIndex())) << "an unknown key falls back to the first slice";
}

}  // namespace
}  // namespace Kerf::Testing
