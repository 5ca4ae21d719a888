/*
 * Tests the animation system from the transfer curves up to the player that clocks running
 * animations. Probes write a letter for each begin, clock and skip, so a string such as "bcc" is
 * the whole history of one animation. Play begins an animation and at once gives it a step of 0 s,
 * which is why a played probe starts with "bc" before any tick. Ticks are sent by hand through the
 * fixture, and the references in mHeld keep animations from being dropped as unheld.
 */
#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/library/Multi.h"
#include "framework/gui/library/PlayList.h"
#include "framework/gui/library/tests/AnimationProbe.h"
#include "framework/gui/library/tests/LibraryFixture.h"

#include <string>

namespace Vantor::GLX {
namespace {

using Testing::Events;
using Testing::ProbeAnimation;
using Testing::ProbeScene;

// The events carry no terminating zero, so the length is passed along.
std::string Text(const Events& events) { return std::string(events.GetData(), events.GetSize()); }

struct CurveCase {
  const char* name;
  TransferFn function;
  float at;
  float expected;
};

class TransferCurve : public ::testing::TestWithParam<CurveCase> {};

TEST_P(TransferCurve, GivesItsValueInSinglePrecision) {
  const CurveCase& c = GetParam();
  EXPECT_FLOAT_EQ(c.function(c.at), c.expected) << c.name << " at " << c.at;
}

INSTANTIATE_TEST_SUITE_P(
    Curves, TransferCurve,
    ::testing::Values(CurveCase{"ease-in-out", kEaseInOut, 0.25f, 0.1f}, CurveCase{"ease-in-out", kEaseInOut, 0, 0},
                      CurveCase{"ease-in-out", kEaseInOut, 0.5f, 0.5f}, CurveCase{"ease-in-out", kEaseInOut, 1, 1},
                      CurveCase{"ease-in-out", kEaseInOut, 0.75f, 0.9f}, CurveCase{"linear", kLinear, 0.3f, 0.3f},
                      CurveCase{"ease-in moderate", kEaseInModerate, 0.5f, 0.25f},
                      CurveCase{"ease-in", kEaseIn, 0.5f, 0.125f},
                      CurveCase{"ease-out moderate", kEaseOutModerate, 0.3f, 0.51f},
                      CurveCase{"ease-out", kEaseOut, 0.5f, 0.875f}));

// The names "ease-in" and "ease-out" pick the moderate, quadratic curves, not the cubic kEaseIn
// and kEaseOut.
TEST(TransferCurves, NamesPickTheFunctionAtTheSameIndex) {
  const struct {
    const char* name;
    unsigned int key;
    TransferFn function;
  } kCases[] = {{"ease-in", 0x4D172C27u, kEaseInModerate},
                {"linear", 0x0B7641E0u, kLinear},
                {"ease-out", 0xEFFCCBE8u, kEaseOutModerate},
                {"ease-in-out", 0x1FA97C6Cu, kEaseInOut}};
  // Keys and functions sit in two parallel tables, so reordering one alone would give a name the
  // wrong curve. The literal keys also pin the hash of each name.
  for (unsigned int i = 0; i < 4; ++i) {
    EXPECT_EQ(kTransferCurves[i], kCases[i].key) << kCases[i].name;
    EXPECT_EQ(kTransferCurves[i], Key32(kCases[i].name).GetValue()) << kCases[i].name;
    EXPECT_EQ(kTransferFns[i], kCases[i].function) << kCases[i].name;
  }
}

class AnimationTest : public Testing::HeldLibraryTest {
 protected:
  /// The animations go while the library's null instances live.
  void TearDown() override {
    mHeld.Clear();
    HeldLibraryTest::TearDown();
  }
  Detail::GlobalPlayer& Player() { return mLibrary->GetPlayer(); }
  void Tick(float seconds) { Player().Tick(seconds); }
  /// Plays animation while this test holds it.
  template <class T>
  T& Held(T* animation) {
    mHeld.Append(Reference<Animation>(animation));
    return *animation;
  }

  Events events;
  // A second reference beside the player's; without it the next tick would drop the animation.
  Array<Reference<Animation>> mHeld;
};

TEST_F(AnimationTest, AOneSecondSceneInQuarterTicksEndsOnTheFifthAndThenStaysAtItsEnd) {
  ProbeScene& scene = Held(new (Vantor::Heap{}) ProbeScene(1.0f, kLinear));
  scene.Play();
  EXPECT_EQ(scene.value, 0.0f) << "the start step of 0 s gives position 0";
  // The last value equals 1/1.0001: after 1 s the scene is a hair short of its end, so the fourth
  // tick still returns true. The tolerance covers the same small shift in the earlier positions.
  const float kExpected[] = {0.25f, 0.5f, 0.75f, 1.0f - 0.0001f / 1.0001f};
  for (float expected : kExpected) {
    EXPECT_TRUE(scene.Process(0.25f));
    EXPECT_NEAR(scene.value, expected, 2e-4f);
  }
  EXPECT_FALSE(scene.Process(0.25f)) << "tick 5 ends it";
  // The final write is the eased position 1, not the 2 that SceneEnd stores.
  EXPECT_EQ(scene.value, 1.0f);
  // Cleared so that the next step has to write the value again to pass.
  scene.value = 0;
  EXPECT_FALSE(scene.Process(0.25f)) << "clocked again it stays finished";
  EXPECT_EQ(scene.value, 1.0f) << "and passes transfer(1.0) again";
}

TEST_F(AnimationTest, ZeroSecondTicksNeverEndAScene) {
  ProbeScene& scene = Held(new (Vantor::Heap{}) ProbeScene(0.0f, kLinear));
  scene.Play();
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(scene.Process(0.0f)) << "tick " << i;
  EXPECT_FALSE(scene.Process(0.0001f)) << "a zero duration ends on the first tick of 0.0001 s";
}

TEST_F(AnimationTest, PlayingTwiceKeepsOneEntryAndRestartsEachTime) {
  ProbeAnimation& probe = Held(new (Vantor::Heap{}) ProbeAnimation(events, 10));
  probe.Play();
  probe.Play();
  EXPECT_EQ(Player().GetActive().GetSize(), 1u);
  // Each Play adds a begin and its 0 s clock, though the player keeps a single entry.
  EXPECT_EQ(Text(events), "bcbc");
  // The active count is taken during a tick, so one must pass before it is read.
  Tick(0.01f);
  EXPECT_EQ(Animation::GetNumActive(), 1u);
}

TEST_F(AnimationTest, AnUnheldAnimationIsDroppedAtTheNextTickWithoutAClock) {
  // The events outlive the probe, which is freed by the tick below; from then on the test reads
  // the list and no longer the probe pointer.
  Events local;
  ProbeAnimation* probe = new (Vantor::Heap{}) ProbeAnimation(local, 10);
  probe->Play();
  ASSERT_EQ(Text(local), "bc") << "begun inside Play with a step of 0 s";
  ASSERT_TRUE(Player().IsListening());
  Tick(0.01f);
  EXPECT_EQ(Text(local), "bc");
  EXPECT_EQ(Player().GetActive().GetSize(), 0u);
  EXPECT_EQ(Animation::GetNumActive(), 0u);
  EXPECT_FALSE(Player().IsListening()) << "an empty player leaves the clock signal";
}

TEST_F(AnimationTest, PlayWhileDisabledBeginsThenSkipsAndIsNeverCounted) {
  ProbeAnimation& running = Held(new (Vantor::Heap{}) ProbeAnimation(events, 10));
  running.Play();
  Tick(0.01f);
  const unsigned int before = Animation::GetNumActive();
  Events skipped;
  ProbeAnimation& probe = Held(new (Vantor::Heap{}) ProbeAnimation(skipped, 10));
  {
    const AnimationScope still;
    probe.Play();
  }
  // With animations off, a skip takes the place of the 0 s clock.
  EXPECT_EQ(Text(skipped), "bs");
  EXPECT_EQ(Animation::GetNumActive(), before) << "only ticks count";
  Tick(0.01f);
  EXPECT_EQ(Text(skipped), "bs") << "a skipped animation is never clocked";
  EXPECT_EQ(Animation::GetNumActive(), before);
}

/// Writes its tag on every clock and never ends.
class TaggedAnimation final : public Animation {
 public:
  TaggedAnimation(Events& order, char tag) noexcept : mOrder(order), mTag(tag) {}
  bool OnClock(float) override {
    mOrder.Append(mTag);
    return true;
  }
  void OnSkip() override {}

 private:
  Events& mOrder;
  char mTag;
};

TEST_F(AnimationTest, ThePlayerClocksFromTheHighestAddressDown) {
  TaggedAnimation& x = Held(new (Vantor::Heap{}) TaggedAnimation(events, 'x'));
  TaggedAnimation& y = Held(new (Vantor::Heap{}) TaggedAnimation(events, 'y'));
  x.Play();
  y.Play();
  // Drops the letters written by the 0 s steps inside Play, leaving the order of the tick alone.
  events.Clear();
  Tick(0.01f);
  // The allocator decides which object lies higher, so the expected order is worked out from the
  // addresses.
  EXPECT_EQ(Text(events), &x > &y ? "xy" : "yx");
}

TEST_F(AnimationTest, StoppedOrReplacedAnimationsAreDroppedWithoutAnotherCall) {
  Reference<Object> object(new (Vantor::Heap{}) GLX::Object());
  Events first, second;
  Play(*object, Key32("move"), *new (Vantor::Heap{}) ProbeAnimation(first, 10));
  // The object held the first animation under this key. Replacing it leaves the player's reference
  // alone, so the next tick drops it.
  Play(*object, Key32("move"), *new (Vantor::Heap{}) ProbeAnimation(second, 10));
  Tick(0.01f);
  EXPECT_EQ(Text(first), "bc") << "replaced under its key";
  EXPECT_EQ(Text(second), "bcc");
  Stop(*object, Key32("move"));
  Tick(0.01f);
  EXPECT_EQ(Text(second), "bcc") << "stopped: neither clocked nor skipped";
  EXPECT_EQ(Animation::GetNumActive(), 0u);
}

TEST_F(AnimationTest, EmptyGroupsEndOnTheirFirstStep) {
  EXPECT_FALSE(Held(new (Vantor::Heap{}) PlayList()).Begin(0.1f));
  EXPECT_FALSE(Held(new (Vantor::Heap{}) Multi()).Begin(0.1f));
}

TEST_F(AnimationTest, APlayListRunsItsScenesInTurnAndSkipsTheRestWhenSkipped) {
  PlayList& list = Held(new (Vantor::Heap{}) PlayList());
  Events a, b;
  list.AddScene(*new (Vantor::Heap{}) ProbeAnimation(a, 3));
  list.AddScene(*new (Vantor::Heap{}) ProbeAnimation(b, 1));
  EXPECT_TRUE(list.Begin(0.1f));  // a: begin and its 0 s step, then the first clock
  EXPECT_EQ(Text(a), "bcc");
  EXPECT_EQ(Text(b), "");
  // The third clock brings a's count from 1 to 0 and ends it. The 0 s start step of b already
  // answers false, as it has one clock, but the list still runs until b's next full clock.
  EXPECT_TRUE(list.Process(0.1f)) << "a ended; b starts without the rest of the tick";
  EXPECT_EQ(Text(a), "bccc");
  EXPECT_EQ(Text(b), "bc");
  EXPECT_FALSE(list.Process(0.1f));
  EXPECT_EQ(Text(b), "bcc");
  EXPECT_EQ(&list.GetCurrent(), Vantor::Detail::NullInstance<Animation>::instance);

  Events c, d;
  PlayList& skipped = Held(new (Vantor::Heap{}) PlayList());
  skipped.AddScene(*new (Vantor::Heap{}) ProbeAnimation(c, 5));
  skipped.AddScene(*new (Vantor::Heap{}) ProbeAnimation(d, 5));
  // Reset begins the first scene; d has not begun yet, so its "bs" below comes entirely from the
  // skip.
  skipped.Reset();
  skipped.OnSkip();
  EXPECT_EQ(Text(d), "bs") << "the later scenes are reset with animations off";
  EXPECT_TRUE(AnimationScope::st_enabled) << "the switch is put back";
}

TEST_F(AnimationTest, ALoopingSingleScenePlayListNeverEnds) {
  PlayList& list = Held(new (Vantor::Heap{}) PlayList());
  list.EnableLoop(true);
  list.AddScene(*new (Vantor::Heap{}) ProbeAnimation(events, 1));
  list.Reset();
  // The one-clock probe ends again and again, and each time the loop starts it anew.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(list.Process(0.1f)) << "tick " << i;
}

TEST_F(AnimationTest, AMultiRunsWhileAnyOfItsScenesRuns) {
  Multi& multi = Held(new (Vantor::Heap{}) Multi());
  Events a, b;
  multi.AddScene(*new (Vantor::Heap{}) ProbeAnimation(a, 1));
  multi.AddScene(*new (Vantor::Heap{}) ProbeAnimation(b, 5));
  // Reset uses up two of b's five clocks, one from its own begin and one from the group's 0 s
  // step. Three ticks remain, and the third ends the group.
  multi.Reset();
  EXPECT_TRUE(multi.Process(0.1f));
  EXPECT_TRUE(multi.Process(0.1f));
  EXPECT_FALSE(multi.Process(0.1f));
  EXPECT_EQ(Text(a), "bccccc") << "a finished scene is clocked on";
}

using PlayerLifetime = Testing::LibraryTest;

TEST_F(PlayerLifetime, TheLibrarysEndLetsItsAnimationsGoWithoutEndingThem) {
  Events events;
  Reference<Animation, false> probe(new (Vantor::Heap{}) ProbeAnimation(events, 10));
  {
    // The test holds the library in an inner block so that the library ends while the probe is
    // still referenced.
    Reference<Library, false> library(&Aquire());
    probe->Play();
    // One reference is the test's, the other the player's, which is gone once the library has
    // ended.
    ASSERT_EQ(probe->GetRetainCount(), 2u);
  }
  EXPECT_EQ(Text(events), "bc") << "neither clocked nor skipped";
  EXPECT_EQ(probe->GetRetainCount(), 1u);
}

}  // namespace
}  // namespace Vantor::GLX
