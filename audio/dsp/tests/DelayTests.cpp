/*
 * Checks how a Master gives its delay processors a common buffer size and a common position, and
 * how the processors keep their lines. SetBufferSize reconnects the joined processors, which then
 * have cleared memory of the new size and start at position 0. After that, a step is a Write to
 * the processors, any Reads, and one Master::Advance for the whole group. The fixture sends log
 * output to a global list, so tests can compare the lines a size change produces.
 */
#include "audio/dsp/Delay.h"

#include "audio/dsp/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace DSP::Delay {
namespace {

// Global because the log takes a plain function, which can't carry a pointer to the fixture. The
// fixture empties it before each test.
std::vector<std::string> gLines;

void Capture(Vantor::Key32, Vantor::Debug::LogType, Vantor::CStringView text) {
  gLines.emplace_back(text.GetData(), text.GetSize());
}

/// Records every connection it gets.
class TestProcessor final : public AbstractProcessor {
 public:
  explicit TestProcessor(Master& master, std::vector<const TestProcessor*>* order = nullptr)
      : AbstractProcessor(master), mOrder(order) {}

  struct Connection {
    Master* master;
    int size;
    int mask;
  };
  std::vector<Connection> connections;

 private:
  // Size and mask are read inside the callback, so the records show that both already have their
  // new values when a processor is told to connect.
  void OnConnect(Master& master) override {
    connections.push_back({&master, GetSize(), GetMask()});
    // The order list is optional. Several processors may share one, which then shows the sequence
    // of calls among them.
    if (mOrder) mOrder->push_back(this);
  }

  std::vector<const TestProcessor*>* mOrder;
};

class DelayTest : public ::testing::Test {
 protected:
  DelayTest() {
    gLines.clear();
    log.SetOutput(&Capture);
  }
  // Takes Capture out of the log again, so nothing logged after the test ends up in gLines.
  ~DelayTest() override { log.SetOutput(&Vantor::Debug::Namespace::Discard); }
};

TEST_F(DelayTest, ChangingTheSizeLogsTheDirectionAndAnEqualSizeNothing) {
  Master master;
  TestProcessor processor(master);
  struct Step {
    BufferSize size;
    const char* line;
  };
  // The first step counts as an increase because a new master starts below 2048. The last step
  // repeats 1024, which must log nothing yet still reconnect.
  for (const Step& step : {Step{2048, "DSP::Delay::Master - Increasing buffersize"},
                           Step{1024, "DSP::Delay::Master - Reducing buffersize"}, Step{1024, nullptr}}) {
    gLines.clear();
    const std::size_t before = processor.connections.size();
    master.SetBufferSize(step.size);
    EXPECT_EQ(gLines, step.line ? std::vector<std::string>{step.line} : std::vector<std::string>{}) << step.size;
    // This has to stop the test on failure, as the lines below read the last connection.
    ASSERT_EQ(processor.connections.size(), before + 1) << "every size reconnects, an equal one too";
    EXPECT_EQ(processor.connections.back().size, step.size);
    // The mask is the size less one, 1023 for 1024. It wraps a position with a bitwise AND, which
    // works only for sizes that are powers of two.
    EXPECT_EQ(processor.connections.back().mask, step.size - 1);
    EXPECT_EQ(master.GetMask(), step.size - 1);
  }
}

TEST_F(DelayTest, ProcessorsAreReconnectedInTheOrderTheyJoined) {
  Master master;
  std::vector<const TestProcessor*> order;
  TestProcessor first(master, &order);
  TestProcessor second(master, &order);
  TestProcessor third(master, &order);
  EXPECT_TRUE(order.empty()) << "joining connects nothing before there is a size";
  master.SetBufferSize(1024);
  EXPECT_EQ(order, (std::vector<const TestProcessor*>{&first, &second, &third}));
  EXPECT_EQ(master.GetCount(), 3u);
  EXPECT_EQ(&second.GetOwner(), &master);
}

TEST_F(DelayTest, AProcessorTakenFromAnotherMasterChangesBothCounts) {
  Master from;
  Master to;
  TestProcessor processor(from);
  from.SetBufferSize(1024);
  to.SetBufferSize(4096);
  // Add moves the processor out of its old group and connects it at once, because the new master
  // already has a size. That is the second connection; the first came from the 1024 set on the old
  // master.
  to.Add(processor);
  EXPECT_EQ(from.GetCount(), 0u);
  EXPECT_EQ(to.GetCount(), 1u);
  EXPECT_EQ(&processor.GetOwner(), &to);
  ASSERT_EQ(processor.connections.size(), 2u);
  EXPECT_EQ(processor.connections.back().master, &to);
  EXPECT_EQ(processor.GetSize(), 4096);
  from.SetBufferSize(2048);
  EXPECT_EQ(processor.connections.size(), 2u) << "the old master no longer reaches it";
}

TEST_F(DelayTest, TheGroupHoldsItsProcessorsAndEndsThemWithIt) {
  // The sanitizer build's leak check sees a processor the master drops.
  Master master;
  // The test keeps a plain pointer and never deletes the processor. The count of 1 expected below
  // is the group's hold on it.
  auto* processor = new (Vantor::Heap{})
      Processor<Stereo<float>>(master);
  master.SetBufferSize(16);
  EXPECT_EQ(processor->GetRetainCount(), 1u);
  EXPECT_EQ(master.GetCount(), 1u);
}

TEST_F(DelayTest, FourLaneMemoryIsFourClearedLinesOfSizePlusFour) {
  Master master;
  Processor<Vantor::Vec::TypeV4> processor(master);
  master.SetBufferSize(1024);
  ASSERT_EQ(processor.GetMemory().GetSize(), 4u * 1024u + 16u);
  for (unsigned int line = 0; line < 4; ++line)
    EXPECT_EQ(processor.GetLine(line), processor.GetMemory().GetData() + line * (1024 + 4));
  // Filling the memory with ones first makes the later check mean something, since untouched
  // memory could be zero by chance.
  std::fill(processor.GetLine(0), processor.GetLine(0) + 4 * 1028, 1.0f);
  master.SetBufferSize(2048);
  ASSERT_EQ(processor.GetMemory().GetSize(), 4u * 2048u + 16u);
  EXPECT_TRUE(std::all_of(processor.GetMemory().begin(), processor.GetMemory().end(), [](float f) { return f == 0.0f; }));
}

TEST_F(DelayTest, StereoMemoryIsOneClearedLineOfSizePlusFourFrames) {
  Master master;
  Processor<Stereo<float>> processor(master);
  master.SetBufferSize(512);
  ASSERT_EQ(processor.GetMemory().GetSize(), 512u + 4u);
  EXPECT_EQ(processor.GetLine(0), processor.GetMemory().GetData());
  processor.GetLine(0)[3] = {1.0f, -1.0f};
  // The size is unchanged, and the memory must be cleared all the same.
  master.SetBufferSize(512);
  EXPECT_TRUE(std::all_of(processor.GetMemory().begin(), processor.GetMemory().end(),
                          [](const Stereo<float>& frame) { return frame.left == 0.0f && frame.right == 0.0f; }));
}

TEST_F(DelayTest, FourLaneReadsGiveTheFourEntriesBeforeEachLanesDelayAcrossTheWrap) {
  constexpr int kSize = 16;
  Master master;
  Processor<Vantor::Vec::TypeV4> left(master);
  Processor<Vantor::Vec::TypeV4> right(master);
  master.SetBufferSize(kSize);
  // The largest delay here is 12. Its oldest tap lies 3 further back, at 15 steps, which is the
  // oldest entry a ring of 16 still holds after a write.
  const Vantor::Vec::TypeI4 delay = {0, 1, 5, kSize - 4};
  // What lane k held at time t: 1000 k + t, nothing before time 0.
  const auto written = [](int lane, int time) { return time < 0 ? 0.0f : 1000.0f * lane + time; };
  // 53 steps take the position round the ring three times and a little further, so reads cross the
  // wrap at many offsets.
  for (int time = 0; time < 3 * kSize + 5; ++time) {
    EXPECT_EQ(left.GetPosition(), time % kSize);
    left.Write(Vantor::Vec::TypeV4{written(0, time), written(1, time), written(2, time), written(3, time)});
    // The second processor gets a value the first never does, so any mixing of their memories
    // would show in the taps.
    right.Write(Vantor::Vec::TypeV4{-1.0f, -1.0f, -1.0f, -1.0f});
    Vantor::Vec::TypeV4 taps[4];
    // Reading after the write means that delay 0 sees the current sample in tap 3; tap 0 is the
    // oldest. At time 20, lane 2 with delay 5 gives the entries of times 12 to 15, which are 2012
    // to 2015.
    left.Read(delay, taps);
    for (int lane = 0; lane < 4; ++lane)
      for (int tap = 0; tap < 4; ++tap)
        ASSERT_EQ(taps[tap][lane], written(lane, time - 3 - delay[lane] + tap))
            << "time " << time << " lane " << lane << " tap " << tap;
    // One call moves both processors, so it must come after both have written.
    master.Advance();
  }
  EXPECT_EQ(right.GetPosition(), left.GetPosition()) << "one position for the group";
}

TEST_F(DelayTest, ClearSilencesOneLaneAndANewSizeStartsAtPositionZero) {
  Master master;
  Processor<Vantor::Vec::TypeV4> processor(master);
  master.SetBufferSize(8);
  // Eleven writes into a ring of 8 fill it once and leave the position at 11 - 8 = 3.
  for (int i = 0; i < 11; ++i) {
    processor.Write(Vantor::Vec::TypeV4{1.0f, 2.0f, 3.0f, 4.0f});
    master.Advance();
  }
  processor.Clear(2);
  for (unsigned int line = 0; line < 4; ++line) {
    const float* begin = processor.GetLine(line);
    const float expected = line == 2 ? 0.0f : static_cast<float>(line + 1);
    // The range includes the four entries past the ring. Writes must fill them too, and Clear must
    // silence them for its lane.
    EXPECT_TRUE(std::all_of(begin, begin + 8 + 4, [&](float f) { return f == expected; })) << "line " << line;
  }
  EXPECT_EQ(master.GetPosition(), 3);
  // Even an equal size puts the position back to zero.
  master.SetBufferSize(8);
  EXPECT_EQ(processor.GetPosition(), 0);
}

}  // namespace
}  // namespace DSP::Delay
