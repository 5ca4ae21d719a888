/*
 * Has scripts make animations and hand them to native code, which ticks the library's player by
 * hand and checks opacities, printed lines and the count of active animations. KeepAnimation and
 * KeepSettings store what they get in the running fixture. One table of cases leaves the player
 * out and passes the kept settings straight to the native readers. The fades are compared with a
 * formula that repeats the toolkit's timing, so both have to agree on durations, curves and the
 * tick at which a fade begins.
 */
#include "framework/script/bindings/tests/GLXScriptTest.h"

#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/PlayList.h"
#include "framework/script/bindings/GLXVMAnimation.h"

#include <cmath>
#include <functional>

// Animations as scripts make them: the settings a kind reads, the stock
// scenes and groups ticked by hand on the player, and animations whose steps
// are script functions.

namespace Vantor::GLXVM::Testing {
namespace {

// The bound functions are plain functions without a fixture at hand, so they reach the running
// test's vectors through these pointers, which are null between tests.
std::vector<Reference<GLX::Animation>>* gAnimations = nullptr;
std::vector<Reference<Data::Dynamic>>* gSettings = nullptr;
void KeepAnimation(GLX::Animation& animation) { gAnimations->emplace_back(&animation); }
void KeepSettings(Data::Dynamic& settings) { gSettings->emplace_back(&settings); }

GLX::Animation& NullAnimation() { return *Vantor::Detail::NullInstance<GLX::Animation>::instance; }
GLX::Object& NullObject() { return *Vantor::Detail::NullInstance<GLX::Object>::instance; }

class AnimationScriptTest : public GLXScriptTest {
 protected:
  // The base set-up comes first because the harness whose registry is bound here must exist, and
  // the binding must be done before a script names either function.
  void SetUp() override {
    GLXScriptTest::SetUp();
    gAnimations = &animations;
    gSettings = &settings;
    VM::Detail::Bindings& registry = harness->GetEnvironment();
    VM::Bind<&KeepAnimation>(registry, VM::kGlobal, "KeepAnimation");
    VM::Bind<&KeepSettings>(registry, VM::kGlobal, "KeepSettings");
  }
  // The player and the vectors give up their references before the base tear-down runs; the
  // pointers are cleared last.
  void TearDown() override {
    mLibrary->GetPlayer().ReleaseAll();
    animations.clear();
    settings.clear();
    GLXScriptTest::TearDown();
    gAnimations = nullptr;
    gSettings = nullptr;
  }
  void Tick(float seconds) { mLibrary->GetPlayer().Tick(seconds); }
  /// Plays kThreeFades in one animation of kind.
  void PlayThreeFades(const std::string& kind);
  /// Ticks steps times 0.1 s, fade i clocked from the tick after start[i]
  /// on; one tick more ends all three.
  void ExpectThreeFades(const int (&start)[3], int steps);

  std::vector<Reference<GLX::Animation>> animations;
  std::vector<Reference<Data::Dynamic>> settings;
};

// fill runs after d has been declared; read is then given the store natively, and check also gets
// the kept objects so that it can compare a target by address.
struct ReadCase {
  const char* what;
  const char* fill;
  SceneSettings (*read)(Data::Dynamic&);
  std::function<void(const SceneSettings&, const Kept&)> check;
};

const ReadCase kReads[] = {
    {"a fade of empty settings: the null object from 1 to 0 over 0.25 s, id Fade, linear", "", &ReadFade,
     [](const SceneSettings& s, const Kept&) {
       EXPECT_EQ(s.target, &NullObject());
       EXPECT_EQ(s.from, 1.0f);
       EXPECT_EQ(s.to, 0.0f);
       EXPECT_EQ(s.duration, 0.25f);
       EXPECT_EQ(s.id, Key32(2089098229u));
       EXPECT_EQ(s.curve, GLX::kTransferFns[1]);
     }},
    {"a zoom with the curve 1293364263 is ease-in (x squared)", "d['curve'] = 'ease-in';", &ReadZoom,
     [](const SceneSettings& s, const Kept&) {
       EXPECT_EQ(s.curve, GLX::kTransferFns[0]);
       EXPECT_EQ(s.curve(0.5f), 0.25f);
       EXPECT_EQ(s.to, 0.125f);
       EXPECT_EQ(s.duration, 0.5f);
       EXPECT_EQ(s.id, Key32("Zoom"));
     }},
    {"a zoom without a curve entry selects no curve", "d['time'] = 2f;", &ReadZoom,
     [](const SceneSettings& s, const Kept&) {
       // A fade without an entry falls back to linear; a zoom leaves the pointer null, and it
       // can't be called.
       EXPECT_EQ(s.curve, nullptr);
       EXPECT_EQ(s.duration, 2.0f);
     }},
    {"an unknown curve is linear", "d['curve'] = 'bouncy';", &ReadFade,
     [](const SceneSettings& s, const Kept&) { EXPECT_EQ(s.curve, GLX::kTransferFns[1]); }},
    {"a flash without a state flashes the selected state for 1 s", "", &ReadFlash,
     [](const SceneSettings& s, const Kept&) {
       EXPECT_EQ(s.state, Key32(4282971758u));
       EXPECT_EQ(s.duration, 1.0f);
     }},
    {"an id set by a Key32 entry is read (no script can box an unsigned int)",
     "d['id'] = 'mine'; d['from'] = 0.5f; d['to'] = 2f; GLX::Object o = new GLX::Object; Keep(o); d['target'] = o;",
     &ReadFade,
     [](const SceneSettings& s, const Kept& kept) {
       EXPECT_EQ(s.id, Key32("mine"));
       EXPECT_EQ(s.from, 0.5f);
       EXPECT_EQ(s.to, 2.0f);
       EXPECT_EQ(s.target, kept.objects.at(0).Get());
     }},
    {"a move reads its points; a float under 'from' is another box and gives the origin",
     "GLX::Point p; p.x = 3f; p.y = 4f; d['to'] = p; d['from'] = 9f;", &ReadMove,
     [](const SceneSettings& s, const Kept&) {
       EXPECT_EQ(s.toPoint, (GLX::Point{3, 4}));
       EXPECT_EQ(s.fromPoint, GLX::kOrigin);
       EXPECT_EQ(s.duration, 1.0f);
     }},
};

// GoogleTest finds this by argument-dependent lookup and shows the case's text, where it would
// otherwise dump the bytes of the struct.
void PrintTo(const ReadCase& test, std::ostream* out) { *out << test.what; }

class AnimationReads : public AnimationScriptTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(AnimationReads, EachKindReadsItsSettingsWithTheirDefaults) {
  const ReadCase& test = GetParam();
  Run(std::string("Dynamic d; ") + test.fill + " KeepSettings(d);");
  ASSERT_EQ(settings.size(), 1u);
  test.check(test.read(*settings[0]), kept);
}

INSTANTIATE_TEST_SUITE_P(Settings, AnimationReads, ::testing::ValuesIn(kReads), CaseName());

TEST_F(AnimationScriptTest, AnUnknownKindGivesTheNullAnimationWhichPlayReturnsUnplayed) {
  Run("Dynamic d; GLX::Animation a = GLX::CreateAnimation('Spin', d); KeepAnimation(a.Play());\n"
      "KeepAnimation(GLX::CreateAnimation('Playlist', d)); KeepAnimation(GLX::CreateAnimation('Fade', d));");
  ASSERT_EQ(animations.size(), 3u);
  EXPECT_EQ(animations[0].Get(), &NullAnimation());
  EXPECT_EQ(animations[1].Get(), &NullAnimation()) << "a play list without content";
  EXPECT_NE(animations[2].Get(), &NullAnimation());
  // Of the three, Play was called on the null animation alone, and that must not enter the player.
  EXPECT_EQ(mLibrary->GetPlayer().GetActive().GetSize(), 0u);
}

TEST_F(AnimationScriptTest, AFadeWithAKeyIdFadesTheModifierOfThatKey) {
  Run("GLX::Object o = new GLX::Object; Keep(o); Dynamic d; d['target'] = o; d['id'] = 'mine'; d['time'] = 0.2f;\n"
      "GLX::Animation f = GLX::CreateAnimation('Fade', d); KeepAnimation(f); f.Play();");
  Tick(0.1f);
  // The fade runs over its duration plus 0.0001 s, so after 0.1 s of 0.2 s the opacity is 1 - 0.1
  // / 0.2001, about 0.50025.
  EXPECT_NEAR(GLX::GetOpacity(KeptObject(0), Key32("mine")), 1.0f - 0.1f / 0.2001f, 1e-4f);
  EXPECT_EQ(GLX::GetOpacity(KeptObject(0), kFadeKind), 1.0f) << "the kind key's modifier is left alone";
}

TEST_F(AnimationScriptTest, AnEmptyPlayListPlaysAndEndsAtOnce) {
  Run("Dynamic d; Array@GLX::Animation none; d['content'] = none;\n"
      "GLX::Animation p = GLX::CreateAnimation('Playlist', d); KeepAnimation(p); p.Play();");
  ASSERT_EQ(animations.size(), 1u);
  EXPECT_TRUE(animations[0]->IsA<GLX::PlayList>());
  Tick(0.1f);
  EXPECT_EQ(mLibrary->GetPlayer().GetActive().GetSize(), 0u);
}

/// Three fades of three objects: 0.15 s ease-in, 0.25 s linear, 0.35 s ease-out.
constexpr const char* kThreeFades =
    "Array@GLX::Animation fades; Array@Float32 times; times.Push(0.15f); times.Push(0.25f); times.Push(0.35f);\n"
    "Array@Key32 curves; curves.Push('ease-in'); curves.Push('linear'); curves.Push('ease-out');\n"
    "foreach (i : 3) { GLX::Object o = new GLX::Object; Keep(o); Dynamic f; f['target'] = o;\n"
    "  f['time'] = times[i]; f['curve'] = curves[i]; fades.Push(GLX::CreateAnimation('Fade', f)); }\n"
    "Dynamic d; d['content'] = fades;\n";

// Native copy of the times and curves in kThreeFades, in the same order; change both together,
// since fade i is compared with kept object i.
struct Fade {
  float duration;
  GLX::TransferFn curve;
};
const Fade kFades[] = {{0.15f, GLX::kTransferFns[0]}, {0.25f, GLX::kTransferFns[1]}, {0.35f, GLX::kTransferFns[2]}};

/// The opacity of a fade from 1 to 0 that has been clocked for elapsed seconds.
float Expected(const Fade& fade, float elapsed) {
  // The second fade after 0.1 s is at 0.1 / 0.2501, about 0.4, and linear, so its opacity is about
  // 0.6. The limit of 1 holds a finished fade at its end, opacity 0.
  const float position = std::min(1.0f, elapsed / (fade.duration + 0.0001f));
  return 1.0f - fade.curve(position);
}

void AnimationScriptTest::PlayThreeFades(const std::string& kind) {
  Run(std::string(kThreeFades) + "GLX::Animation a = GLX::CreateAnimation('" + kind +
      "', d); KeepAnimation(a); a.Play();");
}

void AnimationScriptTest::ExpectThreeFades(const int (&start)[3], int steps) {
  ASSERT_EQ(kept.objects.size(), 3u);
  for (int step = 1; step <= steps; ++step) {
    Tick(0.1f);
    for (unsigned int i = 0; i < 3; ++i) {
      // A fade that hasn't begun stays at 0 s and so at opacity 1. With start 2, tick 2 gives 0 s
      // and tick 3 gives 0.1 s.
      const float elapsed = std::max(0, step - start[i]) * 0.1f;
      EXPECT_NEAR(GLX::GetOpacity(*kept.objects[i], kFadeKind), Expected(kFades[i], elapsed), 1e-4f)
          << "fade " << i << " at tick " << step;
    }
  }
  Tick(0.1f);
  EXPECT_EQ(mLibrary->GetPlayer().GetActive().GetSize(), 0u) << "all three ended";
}

TEST_F(AnimationScriptTest, AMultiPlaysItsThreeFadesTogether) {
  PlayThreeFades("Multi");
  // The longest fade, 0.35 s, reaches its end on the fourth tick; the fifth checks that all three
  // stay there.
  ExpectThreeFades({0, 0, 0}, 5);
}

TEST_F(AnimationScriptTest, APlayListPlaysItsThreeFadesOneAfterAnother) {
  PlayThreeFades("Playlist");
  // Each fade starts on the tick that ended the one before: its ticks of
  // 0.1 s until its position reaches 1.
  int start[3] = {0, 0, 0};
  // Rounding up turns 1.5 into 2 ticks and 2.5 into 3, so the starts are 0, 2 and 5. The added
  // 0.001 is the extra 0.0001 s of each fade counted in ticks of 0.1 s.
  for (unsigned int i = 1; i < 3; ++i)
    start[i] = start[i - 1] + static_cast<int>(std::ceil(kFades[i - 1].duration / 0.1f + 1e-3f));
  // The last fade starts at 5 and needs 4 ticks for its 0.35 s, which makes 9.
  ExpectThreeFades(start, 9);
}

// The three functions are the begin, the clock and the skip. The clock prints its count and
// answers 1 to go on, which it does three times, and ends the animation with the 0 of its fourth
// call.
constexpr const char* kCustom =
    "Int32 clocks = 0; Int32 begins = 0; Int32 skips = 0;\n"
    "GLX::Animation a = new GLX::Animation([] void () { begins = begins + 1; },\n"
    "  [] UInt8 (Float32 s) { clocks = clocks + 1; Print(clocks); if (clocks < 4) { return 1ub; } return 0ub; },\n"
    "  [] void () { skips = skips + 1; Print(\"skip\"); });\n"
    "KeepAnimation(a);\n";

TEST_F(AnimationScriptTest, AClockAnsweringOneOneOneZeroRunsFourTimes) {
  Lines calls = Run(std::string(kCustom) + "KeepAnimation(a.Play());");
  EXPECT_EQ(calls, Lines{"1"}) << "playing clocks it once at 0 s";
  ASSERT_EQ(animations.size(), 2u);
  EXPECT_EQ(animations[0].Get(), animations[1].Get()) << "Play returns its argument";
  // Three ticks bring the clock to its 0; the others show that it isn't called again. The comma
  // makes the tick come before the lines are fetched.
  for (int i = 0; i < 6; ++i)
    for (const std::string& line : (Tick(0.1f), Printed())) calls.push_back(line);
  EXPECT_EQ(calls, (Lines{"1", "2", "3", "4"}));
  EXPECT_EQ(mLibrary->GetPlayer().GetActive().GetSize(), 0u);
}

TEST_F(AnimationScriptTest, AfterTheContextEndsNothingIsCalledAndTheClockEndsIt) {
  Run(kCustom);
  EndContext();
  // The vector still holds the animation, though the context of its script functions has ended.
  // With a live context Play alone would already print 1.
  animations[0]->Play();
  animations[0]->Skip<true>(0);
  Tick(0.1f);
  EXPECT_EQ(Printed(), Lines{});
  EXPECT_EQ(mLibrary->GetPlayer().GetActive().GetSize(), 0u);
}

TEST_F(AnimationScriptTest, ASkipCallsTheSkipFunctionOnce) {
  Run(kCustom);
  {
    // With this scope in force Play leads to the skip and not to a first clock, so no number is
    // printed. The scope ends before the ticks, which must add nothing.
    const GLX::AnimationScope still(false);
    animations[0]->Play();
  }
  Tick(0.1f);
  Tick(0.1f);
  EXPECT_EQ(Printed(), Lines{"skip"});
}

TEST_F(AnimationScriptTest, ACustomAnimationLeavesItsContextsListWhenItEnds) {
  const char* const kMake =
      "void Make(Int32 n) { foreach (i : n) { GLX::Animation a = new GLX::Animation([] void () { },\n"
      "  [] UInt8 (Float32 s) { return 0ub; }, [] void () { }); } }\n";
  Run(std::string(kMake) + "Make(0);");
  // Taken after a run that makes none, so that what a run itself leaves in the list is on both
  // sides of the comparison. The script neither plays nor keeps the animations it makes.
  const unsigned int tracked = (*context)->GetTrackingList().GetCount();
  Run(std::string(kMake) + "Make(3);");
  EXPECT_EQ((*context)->GetTrackingList().GetCount(), tracked) << "the three ended animations left the list";
}

}  // namespace
}  // namespace Vantor::GLXVM::Testing
