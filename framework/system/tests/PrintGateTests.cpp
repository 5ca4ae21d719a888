#include "framework/system/PrintGate.h"

#include "framework/testing/PrintBursts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::Debug {
namespace {

using Testing::gPrintClock;

Namespace gPrinted("PrintGateTests", 0);
std::vector<std::string> gSaid;

void Capture(Key32, LogType, CStringView text) { gSaid.emplace_back(text.GetData(), text.GetSize()); }

class PrintGateTest : public testing::Test {
 protected:
  void SetUp() override {
    gSaid.clear();
    gPrinted.SetOutput(&Capture);
  }
  void TearDown() override {
    GetScriptPrintGate().SetLimited(false);
    gPrinted.SetOutput(&Namespace::Discard);
  }
  static void Print(unsigned int i) {
    const std::string line = Testing::BurstLine(i);
    GetScriptPrintGate().Take(gPrinted, CStringView(line.data(), static_cast<unsigned int>(line.size())));
  }
  /// The number in a count line, or -1 for a printed line.
  static long long CountOf(const std::string& line) {
    const std::string tail = " more printed lines of scripts not shown";
    if (line.size() <= tail.size() || line.compare(line.size() - tail.size(), tail.size(), tail) != 0) return -1;
    return std::stoll(line.substr(0, line.size() - tail.size()));
  }
};

// From 1,000 prints in one handler the first 501 vanished and the count said 482 where 983 were left out.
TEST_F(PrintGateTest, ABurstShowsItsFirstLinesOneExactCountAndItsLastLines) {
  for (const Testing::PrintBurst& burst : Testing::kPrintBursts) {
    SCOPED_TRACE(burst.printed);
    gSaid.clear();
    Testing::PrintBurstThroughGate(gPrinted, burst, [] { GetScriptPrintGate().Poll(); });
    EXPECT_EQ(gSaid, Testing::ExpectedOf(burst, [](const std::string& line) { return line; }));
  }
}

std::vector<std::string> gEchoed;
void Echo(CStringView line) { gEchoed.emplace_back(line.GetData(), line.GetSize()); }

// Each line said, count lines and the kept lines of a flood included, reaches the echo as it is said.
TEST_F(PrintGateTest, EveryLineSaidIsEchoedAsItIsSaid) {
  gEchoed.clear();
  GetScriptPrintGate().SetEcho(&Echo);
  Print(0);
  EXPECT_EQ(gEchoed, gSaid);
  ASSERT_EQ(gEchoed.size(), 1u);
  Testing::PrintBurstThroughGate(gPrinted, Testing::kPrintBursts[2], [] {
    GetScriptPrintGate().Poll();
    EXPECT_EQ(gEchoed, gSaid);
  });
  GetScriptPrintGate().SetEcho(nullptr);
  EXPECT_EQ(gEchoed, gSaid);
  EXPECT_EQ(gEchoed.size(), 1u + 20 + 1 + 10);
}

TEST_F(PrintGateTest, UnlimitedEveryLinePassesAtOnce) {
  for (unsigned int i = 0; i < 1000; ++i) Print(i);
  GetScriptPrintGate().Poll();
  ASSERT_EQ(gSaid.size(), 1000u);
  EXPECT_EQ(gSaid.back(), Testing::BurstLine(999));
}

// A steady flood said a count at every tick: about 60 lines a second instead of 20 and one count.
TEST_F(PrintGateTest, ASteadyFloodShowsAboutTheAllowanceAndOneCountASecondAndEveryLineIsAccountedFor) {
  constexpr unsigned int kPerSecond = 60;
  constexpr unsigned int kSeconds = 5;
  gPrintClock += 10 * PrintGate::kSecond;
  const double start = gPrintClock;
  GetScriptPrintGate().SetLimited(true, &Testing::PrintClock);
  struct Said {
    double time;
    std::string line;
  };
  std::vector<Said> said;
  const auto collect = [&] {
    for (std::string& line : gSaid) said.push_back({gPrintClock - start, std::move(line)});
    gSaid.clear();
  };
  // One line and one poll a tick, as a handler at every refresh prints.
  for (unsigned int i = 0; i < kPerSecond * kSeconds; ++i) {
    Print(i);
    GetScriptPrintGate().Poll();
    collect();
    gPrintClock += PrintGate::kSecond / kPerSecond;
  }
  // The reader's ticks after the flood, until its last lines are out.
  for (unsigned int tick = 0; tick < 2 * kPerSecond; ++tick) {
    GetScriptPrintGate().Poll();
    collect();
    gPrintClock += PrintGate::kSecond / kPerSecond;
  }
  long long accounted = 0;
  unsigned int next = 0;
  std::vector<double> countTimes;
  std::vector<unsigned int> shownPerSecond(kSeconds + 3, 0);
  for (const Said& s : said) {
    const long long count = CountOf(s.line);
    if (count >= 0) {
      countTimes.push_back(s.time);
      accounted += count;
      continue;
    }
    // Shown lines come in print order, none twice.
    const unsigned int index = static_cast<unsigned int>(std::stoul(s.line.substr(s.line.find(' ') + 1)));
    EXPECT_GE(index, next);
    next = index + 1;
    ++accounted;
    ++shownPerSecond[static_cast<unsigned int>(s.time / PrintGate::kSecond)];
  }
  EXPECT_EQ(accounted, kPerSecond * kSeconds);
  ASSERT_GE(countTimes.size(), kSeconds - 1);
  EXPECT_LE(countTimes.size(), kSeconds + 1);
  for (std::size_t i = 1; i < countTimes.size(); ++i)
    EXPECT_GE(countTimes[i] - countTimes[i - 1], PrintGate::kSecond - 1e-6);
  // The first second adds the allowance at once to the allowance of the second.
  EXPECT_LE(shownPerSecond[0], 2 * PrintGate::kPerSecond + 1);
  for (unsigned int second = 1; second < kSeconds; ++second)
    EXPECT_LE(shownPerSecond[second], PrintGate::kPerSecond + 1) << "second " << second;
  EXPECT_EQ(said.back().line, Testing::BurstLine(kPerSecond * kSeconds - 1)) << "the flood's last line";
}

TEST_F(PrintGateTest, ALineAfterAFloodIsShownAtOnceAfterTheFloodsCount) {
  gPrintClock += 10 * PrintGate::kSecond;
  GetScriptPrintGate().SetLimited(true, &Testing::PrintClock);
  for (unsigned int i = 0; i < 100; ++i) Print(i);
  gPrintClock += 2 * PrintGate::kSecond;
  Print(100);
  ASSERT_EQ(gSaid.size(), 20u + 1 + 10 + 1);
  EXPECT_EQ(gSaid[20], "70 more printed lines of scripts not shown");
  EXPECT_EQ(gSaid[30], Testing::BurstLine(99));
  EXPECT_EQ(gSaid.back(), Testing::BurstLine(100));
}

TEST_F(PrintGateTest, FlushSaysTheHeldLinesAtOnceAsTheProgramEnds) {
  gPrintClock += 10 * PrintGate::kSecond;
  GetScriptPrintGate().SetLimited(true, &Testing::PrintClock);
  for (unsigned int i = 0; i < 22; ++i) Print(i);
  GetScriptPrintGate().Poll();
  EXPECT_EQ(gSaid.size(), 20u) << "no count before a second";
  GetScriptPrintGate().Flush();
  EXPECT_EQ(gSaid, Testing::ExpectedOf({22, 20, nullptr, 2}, [](const std::string& line) { return line; }));
}

}  // namespace
}  // namespace Vantor::Debug
