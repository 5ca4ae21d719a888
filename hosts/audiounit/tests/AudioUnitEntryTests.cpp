/*
 * Checks how units come and go through both entry points, and what each entry answers on its own.
 * The parameterized cases run once per EntryPoint and follow the process object AU, which wakes
 * with the first unit and ends with the last. The plain cases look at one side alone: the selector
 * table of the factory's block, or the Component Manager entry called without a unit.
 */
#include "framework/system/AudioPlugin.h"
#include "hosts/audiounit/tests/AuHostFixture.h"

#include <iterator>

namespace Vantor::System::Testing {
namespace {

// Holds no host: the tests build theirs from GetParam(), as some need two and others need to watch
// one fail or end.
class AudioUnitEntryTest : public ::testing::TestWithParam<EntryPoint> {};

INSTANTIATE_TEST_SUITE_P(BothEntries, AudioUnitEntryTest,
                         ::testing::Values(EntryPoint::kFactory, EntryPoint::kComponentManager),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

// Walks the list, as a test compares the number before and after instead of expecting a fixed one.
unsigned int CountInstances() {
  unsigned int count = 0;
  for ([[maybe_unused]] Instance& instance : Instance::GetList()) ++count;
  return count;
}

TEST_P(AudioUnitEntryTest, TwoUnitsShareOneProcessObjectThatTheLastCloseEnds) {
  ASSERT_FALSE(AU::IsAwake());
  // A baseline, so the checks count configurations made from here on: one for the two units
  // together, and a second for the unit opened after both are gone.
  const unsigned int configured = TestProduct::GetConfigureCount();
  {
    // The inner scope ends the second unit through its host's destructor; the first, closed by
    // hand, is left alone there.
    AuHost first(GetParam());
    AuHost second(GetParam());
    ASSERT_EQ(first.Open(), kNoError);
    ASSERT_EQ(second.Open(), kNoError);
    EXPECT_TRUE(AU::IsAwake());
    EXPECT_EQ(TestProduct::GetConfigureCount(), configured + 1);
    EXPECT_NE(&first.GetInstrument(), &second.GetInstrument());
    first.Close();
    EXPECT_TRUE(AU::IsAwake()) << "the second unit still holds it";
  }
  EXPECT_FALSE(AU::IsAwake());
  EXPECT_EQ(TestInstrument::GetLiveCount(), 0u);
  AuHost again(GetParam());
  ASSERT_EQ(again.Open(), kNoError);
  EXPECT_EQ(TestProduct::GetConfigureCount(), configured + 2) << "a fresh Configuration";
}

TEST_P(AudioUnitEntryTest, AnOpenUnitHas1024Frames44100HzAndTheClientsParameters) {
  AuHost host(GetParam());
  ASSERT_EQ(host.Open(), kNoError);
  TestInstrument& instrument = host.GetInstrument();
  EXPECT_EQ(instrument.GetBufferSize(), 1024u);
  EXPECT_EQ(instrument.GetSampleRate(), 44100.0f);
  EXPECT_EQ(instrument.GetOutputs(), 2u);
  AudioUnit& unit = host.GetUnit();
  // The unit must remember the token it was opened with, since its callbacks identify it by that.
  EXPECT_EQ(unit.GetComponentInstance(), reinterpret_cast<ComponentInstance>(&host));
  ASSERT_EQ(unit.GetParameterCount(), static_cast<std::uint32_t>(TestInstrument::kParameterCount));
  const char* names[] = {"Level", "Detune", "Long Parameter Name"};
  for (std::uint32_t id = 0; id < TestInstrument::kParameterCount; ++id) {
    EXPECT_STREQ(unit.GetParameterRecord(id).info.name, names[id]);
    // Starts at -1, so that a call which reports success but writes nothing does not pass on a
    // leftover zero.
    float value = -1;
    ASSERT_EQ(host.GetParameter(id, value), kNoError);
    EXPECT_EQ(value, instrument.OnGetParameterValue(id));
  }
}

TEST_P(AudioUnitEntryTest, AFailedOpenIsUndoneAndAnsweredWithAnError) {
  const unsigned int instances = CountInstances();
  // Makes the next open fail; it is switched off again below, so that the second try with the same
  // host can succeed.
  TestProduct::SetFailing(true);
  AuHost host(GetParam());
  EXPECT_NE(host.Open(), kNoError);
  EXPECT_FALSE(host.IsOpen());
  EXPECT_FALSE(AU::IsAwake()) << "no unit holds the process object";
  // Compared with the count from before the attempt, as a unit left in the list would outlive its
  // failed open.
  EXPECT_EQ(CountInstances(), instances) << "the unit left the instance list";
  TestProduct::SetFailing(false);
  EXPECT_EQ(host.Open(), kNoError) << "the next open starts afresh";
}

TEST(AudioUnitFactory, LookupHandsOutTheListedSelectorsOnly) {
  AudioComponentPlugInInterface* block = AudioUnitFactory(nullptr);
  ASSERT_NE(block, nullptr);
  const auto* bytes = reinterpret_cast<const unsigned char*>(block);
  EXPECT_EQ(block->reserved, nullptr);
  // Open, Close, Lookup and reserved are four pointers of 8 bytes, so the interface fills bytes 0
  // to 31 and the zeros are looked for from 32 to 63.
  EXPECT_EQ(std::count(bytes + 32, bytes + 64, 0), 32) << "32 bytes of zero follow the interface";
  for (std::int16_t selector : {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 14, 15, 16, 17, 18, 0x101})
    EXPECT_NE(block->Lookup(selector), nullptr) << selector;
  // Negative selectors are the Component Manager's matter: its entry answers 1 when asked about
  // -4, while the block finds no method for it. Opening and closing are members of the block
  // instead.
  for (std::int16_t selector : {-4, -3, -2, -1, 0, 8, 12, 13, 19, 0x100, 0x102})
    EXPECT_EQ(block->Lookup(selector), nullptr) << selector;
  EXPECT_EQ(block->Lookup(11), block->Lookup(18)) << "one function removes listeners";
  // Close is what frees the block, so it is due even though Open was never called.
  EXPECT_EQ(block->Close(block), kNoError) << "a block never opened is freed";
}

// All calls pass null storage, so these answers must come from the entry without a unit.
TEST(AudioUnitComponentManager, AnswersOfTheEntryOfItsOwn) {
  struct Case {
    std::int16_t selector;
    std::intptr_t argument;
    ComponentResult answer;
  };
  // For kSelectCanDo the argument is the selector asked about; the other rows pass 0. An answer of
  // 0 does not tell whether a selector works: 15 and 8 both get it, yet the block has a method for
  // 15, and a call of 8 is refused.
  const Case cases[] = {
      {kSelectVersion, 0, kComponentVersion},
      {kSelectCanDo, 14, 1},
      {kSelectCanDo, 0x101, 1},
      {kSelectCanDo, -4, 1},
      {kSelectCanDo, 15, 0},  // handled, not announced
      {kSelectCanDo, 16, 0},
      {kSelectCanDo, 18, 0},
      {kSelectCanDo, 8, 0},
      {kSelectInitialize, 0, kNoError},
      {kSelectUninitialize, 0, kNoError},
      {kSelectAddRenderNotify, 0, kNoError},
      {kSelectRemoveRenderNotify, 0, kNoError},
      {0, 0, kBadComponentSelector},
      {8, 0, kBadComponentSelector},
      {12, 0, kBadComponentSelector},
      {13, 0, kBadComponentSelector},
      {0x102, 0, kBadComponentSelector},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AuHost::EntryCall(nullptr, c.selector, c.argument), c.answer) << c.selector << " " << c.argument;
}

TEST(AudioUnitComponentManager, CloseClearsTheHostsStorage) {
  AuHost host(EntryPoint::kComponentManager);
  ASSERT_EQ(host.Open(), kNoError);
  EXPECT_TRUE(host.IsOpen());
  // AuHost leaves mStorage to the entry in this mode, so IsOpen turning false shows that the entry
  // cleared it. Were it left set, the destructor would close the same unit again.
  host.Close();
  EXPECT_FALSE(host.IsOpen());
  EXPECT_FALSE(AU::IsAwake());
}

}  // namespace
}  // namespace Vantor::System::Testing
