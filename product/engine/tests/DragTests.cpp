/*
 * Plays drags of slice markers and of the trim on a two second sample and checks the clamping, the
 * effect on neighbouring slices and the undo history. A drag is a transaction object: Create
 * begins it, SetValue moves it as often as needed, and dropping the last reference is the release,
 * which files one undo step and removes slices left empty. That is why several tests hold the drag
 * in an inner scope: checks inside it see the drag under way, checks after it the committed state.
 * Positions and lengths are frames at 44100 per second.
 */
#include "product/engine/tests/EngineTesting.h"

#include "product/engine/SliceLoop.h"

#include <cstdlib>

namespace Kerf::Testing {
namespace {

using Type = Engine::SliceTransaction::Type;

class Drags : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine.SetSample(*Bursts("bursts.wav", {0.0, 0.5, 1.0, 1.5}, 2.0, 4), false);
  }
  // The sample already has a slice at its start, so the first position has to be 0 and only the
  // others are added. They must ascend to match Starts.
  void Slices(const std::vector<std::int32_t>& positions) {
    for (size_t i = 1; i < positions.size(); ++i) engine.AddSlice(positions[i], false);
    ASSERT_EQ(Starts(), positions);
  }
  // An index holds only until a slice is added or removed; tests that drop slices take the
  // reference before the drag.
  Sampler::Group& GroupAt(unsigned int index) { return *engine.GetSlices().slices[index].value.group; }
  // The fallback of -1 marks a property that isn't set. For kLength this means the slice has no
  // length of its own and runs up to the next one.
  std::int32_t Int(Sampler::Group& group, Vantor::Key32 key, std::int32_t fallback = -1) {
    return ReadValue<std::int32_t>(SettingsOf(group), key, fallback);
  }
  float Float(Sampler::Group& group, Vantor::Key32 key) { return ReadValue<float>(SettingsOf(group), key, -1.0f); }
  /// One drag: values in order, then the release.
  void Drag(Sampler::Group& group, Type type, std::vector<std::pair<DSP::Integral32, DSP::Integral32>> values) {
    // The reference is local, so the release comes when this function returns, after the last
    // value.
    const Vantor::Reference<Engine::SliceTransaction> drag = Engine::SliceTransaction::Create(group, type);
    for (const auto& [value, second] : values) drag->SetValue(value, second);
  }
};

TEST_F(Drags, EachDragIsClampedAndCommitsOnce) {
  Slices({0, 1000, 2000});
  const struct {
    // Slice 1 starts at 1000, and a length of 500 ends it at 1500: a start at 1200 leaves 300, and
    // one at 9000 stops at 1499 with one frame left. Slice 0 reaches the next start with a length
    // of 1000, so its own length is dropped. A quarter second is 44100 / 4 = 11025 frames.
    const char* name;
    /// An own length of the dragged slice set first, when not 0.
    std::int32_t ownLength;
    unsigned int slice;
    Type type;
    DSP::Integral32 value;
    Vantor::Key32 key;
    std::int32_t expected;
  } cases[] = {
      {"a start drag keeps the own end", 500, 1, Type::kPosition, 1200, kLength, 300},
      {"a start no further left than the previous start", 0, 1, Type::kPosition, -50, kPosition, 0},
      {"a start no further right than its own end", 500, 1, Type::kPosition, 9000, kPosition, 1499},
      {"a length up to the next slice links it again", 0, 0, Type::kLength, 1000, kLength, -1},
      {"a length never past the next slice", 0, 0, Type::kLength, 5000, kLength, -1},
      {"a shorter length is kept", 0, 0, Type::kLength, 400, kLength, 400},
      {"a shift within a quarter second", 0, 0, Type::kShift, 50000, kShift, 11025},
      {"a shift within a quarter second back", 0, 0, Type::kShift, -50000, kShift, -11025},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.ownLength) engine.SetSliceProperty(GroupAt(c.slice), kLength, c.ownLength, L"Set Length");
    // Taken before the drag, because dragging slice 1 onto 0 removes the slice before it and would
    // leave index 1 naming another slice.
    Sampler::Group& group = GroupAt(c.slice);
    const std::int32_t before = Int(group, c.key);
    Drag(group, c.type, {{c.value, 0}});
    EXPECT_EQ(Int(group, c.key), c.expected);
    // A drag that changes nothing files no step.
    if (Int(group, c.key) != before) network->Undo();
    // The own length is a step of its own. Undoing the drag only if it changed something keeps the
    // two in pairs, and each case starts from the same three slices.
    if (c.ownLength) network->Undo();
    EXPECT_EQ(Starts(), (std::vector<std::int32_t>{0, 1000, 2000}));
  }
}

TEST_F(Drags, FadeAndTailTimesStayBetweenOneAndAThousandMilliseconds) {
  Slices({0, 1000});
  // The expected values are absolute and each drag overwrites the last, so nothing is undone
  // between cases. The 40 shows that a value within the range is stored unchanged.
  const struct {
    Type type;
    float value;
    Vantor::Key32 key;
    float expected;
  } cases[] = {
      {Type::kFadeOut, 0.5f, kFadeOut, 1.0f},
      {Type::kFadeOut, 5000.0f, kFadeOut, 1000.0f},
      {Type::kTail, 40.0f, kTailLength, 40.0f},
      {Type::kTail, -3.0f, kTailLength, 1.0f},
  };
  for (const auto& c : cases) {
    Drag(GroupAt(0), c.type, {{c.value, 0}});
    EXPECT_EQ(Float(GroupAt(0), c.key), c.expected) << c.value;
  }
}

TEST_F(Drags, APositionDragTakesThePreviousOwnLengthAndGivesItBackInOneStep) {
  Slices({0, 1000, 2000});
  Sampler::Group& previous = GroupAt(0);
  Sampler::Group& dragged = GroupAt(1);
  engine.SetSliceProperty(previous, kLength, std::int32_t{600}, L"Set Length");
  {
    const Vantor::Reference<Engine::SliceTransaction> drag = Engine::SliceTransaction::Create(dragged, Type::kPosition);
    // The previous slice covers frames 0 to 600. A start at 500 cuts into it, so its own length
    // goes; at 800 there is room again and the 600 comes back, so the drag must remember the
    // length it found.
    drag->SetValue(500, 0);
    EXPECT_EQ(Int(previous, kLength), -1) << "the previous slice now runs up to the dragged one";
    drag->SetValue(800, 0);
    EXPECT_EQ(Int(previous, kLength), 600);
    drag->SetValue(400, 0);
  }
  EXPECT_EQ(Starts(), (std::vector<std::int32_t>{0, 400, 2000}));
  EXPECT_EQ(NewestStep(), L"Set Position");
  EXPECT_TRUE(StoredSliceData().IsEdited());
  // The previous slice's length used to be written outside any record, so
  // undo left it removed.
  network->Undo();
  // One undo restores both slices, though the drag changed the position of one and the length of
  // the other.
  EXPECT_EQ(Starts(), (std::vector<std::int32_t>{0, 1000, 2000}));
  EXPECT_EQ(Int(previous, kLength), 600);
}

TEST_F(Drags, ALoopDragOverTheWholeSliceLinksItAgain) {
  Slices({0, 1000});
  engine.SetLoopFlag(GroupAt(0), Engine::kLoopUnlinked, true);
  Drag(GroupAt(0), Type::kLoop, {{100, 300}});
  EXPECT_EQ(ReadValue<LoopValue>(SettingsOf(GroupAt(0)), kLoop, {}).flags, 8u) << "a region of its own stays unlinked";
  // Clamped to the slice, the start of -100 becomes 0 and the length of 4000 becomes 1000. A
  // region that equals the slice needs no flag of its own.
  Drag(GroupAt(0), Type::kLoop, {{-100, 4000}});
  const LoopValue loop = ReadValue<LoopValue>(SettingsOf(GroupAt(0)), kLoop, {});
  EXPECT_EQ(loop.start, 0);
  EXPECT_EQ(loop.length, 1000);
  EXPECT_EQ(loop.flags, 0u);
}

TEST_F(Drags, ADragOntoThePreviousStartRemovesTheSliceItLeavesEmpty) {
  Slices({0, 1000, 2000});
  // Serves to look the slice up after the drag, when index 0 already names the dragged one.
  Sampler::Group& first = GroupAt(0);
  Drag(GroupAt(1), Type::kPosition, {{0, 0}});
  EXPECT_EQ(Starts(), (std::vector<std::int32_t>{0, 2000}));
  EXPECT_EQ(GetSlice(engine.GetSlices(), first), nullptr) << "the slice of no frames went";
}

TEST_F(Drags, AStartDraggedPastTheNextStopsBeforeItMergesAtTheReleaseAndUndoBringsBackTheModesText) {
  const struct {
    const char* mode;
    void (*slice)(Engine&);
  } cases[] = {
      {"grid", [](Engine& sliced) { sliced.Split(6, false); }},
      {"detect", [](Engine& sliced) { sliced.Detect(0.75f); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    c.slice(engine);
    const std::vector<std::int32_t> before = Starts();
    // The drag needs a slice on either side of the marker: index 1 is moved and index 2 is the
    // neighbour that stops it.
    ASSERT_GE(before.size(), 3u);
    const SliceData settings = StoredSliceData();
    ASSERT_FALSE(settings.IsEdited());
    {
      const Vantor::Reference<Engine::SliceTransaction> drag = Engine::SliceTransaction::Create(GroupAt(1), Type::kPosition);
      // Aims 500 frames past the next start; the marker halts one frame before it, and that single
      // frame is all the slice has left at the release.
      drag->SetValue(before[2] + 500, 0);
      EXPECT_EQ(Starts()[1], before[2] - 1) << "the marker stops at its neighbour";
    }
    std::vector<std::int32_t> merged = before;
    merged.erase(merged.begin() + 1);
    EXPECT_EQ(Starts(), merged) << "the slice left one frame long went";
    EXPECT_TRUE(StoredSliceData().IsEdited());
    // The one step also covers the removed slice and the edited mark, so starts, mode and mark
    // come back together and the next case begins on unedited slices.
    network->Undo();
    EXPECT_EQ(Starts(), before);
    EXPECT_EQ(StoredSliceData().GetMode(), settings.GetMode());
    EXPECT_FALSE(StoredSliceData().IsEdited()) << "no \" *\" after the mode's name";
  }
}

TEST_F(Drags, NarrowingTheTrimInDetectModeSqueezesAndThenDropsTheSlicesOutside) {
  engine.Detect(0.75f);
  const std::vector<std::int32_t> detected = Starts();
  ASSERT_EQ(detected.size(), 4u);
  {
    const Vantor::Reference<Engine::TrimTransaction> drag = Engine::TrimTransaction::Create(engine);
    EXPECT_EQ(drag->GetInitValue(), (Sampler::SampleRef::Range{0, 88200}));
    // The range is a start and a length, so this trim ends at 60000. While the drag lasts all four
    // slices remain: the first two are pushed to its start, the last to its end.
    drag->SetValue(30000, 30000);
    EXPECT_EQ(Starts(), (std::vector<std::int32_t>{30000, 30000, detected[2], 60000}));
  }
  // At the release the two slices at 30000 become one, and the one at 60000 goes, as the end is no
  // longer inside the trim.
  EXPECT_EQ(Starts(), (std::vector<std::int32_t>{30000, detected[2]}));
  EXPECT_EQ(engine.GetSampleRef().GetTrim(), (Sampler::SampleRef::Range{30000, 30000}));
  EXPECT_EQ(NewestStep(), L"Edit Trim");
  network->Undo();
  EXPECT_EQ(Starts(), detected);
  EXPECT_EQ(engine.GetSampleRef().GetTrim(), (Sampler::SampleRef::Range{0, 88200}));
}

TEST_F(Drags, NarrowingTheTrimInGridModeKeepsTheCountOnTheNewGridInOneStep) {
  engine.Split(4, false);
  engine.SetNumBeats(4.0);
  ASSERT_EQ(Starts().size(), 4u);
  const std::vector<std::int32_t> before = Starts();
  {
    const Vantor::Reference<Engine::TrimTransaction> drag = Engine::TrimTransaction::Create(engine);
    drag->SetValue(0, 44100);
  }
  const std::vector<std::int32_t> starts = Starts();
  ASSERT_EQ(starts.size(), 4u);
  // Half the sample in four parts puts a start every 44100 / 4 = 11025 frames; 512 frames, some 12
  // ms, are allowed on either side.
  for (int k = 0; k < 4; ++k) EXPECT_LE(std::abs(starts[k] - k * 11025), 512) << k;
  EXPECT_EQ(NewestStep(), L"Edit Trim");
  network->Undo();
  EXPECT_EQ(Starts(), before);
  EXPECT_EQ(engine.GetSampleRef().GetTrim(), (Sampler::SampleRef::Range{0, 88200}));
}

TEST_F(Drags, ATrimPastTheSampleIsKeptInsideIt) {
  const Vantor::Reference<Engine::TrimTransaction> drag = Engine::TrimTransaction::Create(engine);
  // The sample has 88200 frames, so the start stops at the last one, 88199, with a length of 1.
  // From 80000 there are 8200 left. Both checks come while the drag is open: the clamping happens
  // in SetValue, not at the release.
  drag->SetValue(100000, 5000);
  EXPECT_EQ(engine.GetSampleRef().GetTrim(), (Sampler::SampleRef::Range{88199, 1}));
  drag->SetValue(80000, 50000);
  EXPECT_EQ(engine.GetSampleRef().GetTrim(), (Sampler::SampleRef::Range{80000, 8200}));
}

}  // namespace
}  // namespace Kerf::Testing
