/*
 * Exercises the Linux App through the fixture, which builds one App per test and expects it to be
 * gone after a single Release. Tests drive time by calling OnTimer themselves, so no real clock is
 * involved, and listeners write numbers to gTicks to show who ran and in what order. Screens come
 * from a callback that copies gScreens into the App. The rest covers key translation, folder
 * paths, the system ID hash and the App's end and rebuilding.
 */
#include "framework/system/tests/AppFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace Vantor::System::Linux {
namespace {

// Shared by the tests in this process, so a test that reads it clears it first.
std::vector<int> gTicks;

void RecordOne(void*) { gTicks.push_back(1); }
void RecordTwo(void*) { gTicks.push_back(2); }

TEST_F(AppTest, LibraryFunctionsReachTheOneApp) {
  EXPECT_EQ(&AquireLibrary(), static_cast<Object*>(mApp));
  EXPECT_EQ(&GetLibrary(), static_cast<Object*>(mApp));
  EXPECT_EQ(&App::GetInstance(), mApp);
  EXPECT_TRUE(GetLibrary().IsA<App>());
}

TEST_F(AppTest, UpTimeIsARunningSumOfTicks) {
  // The sum of 80 ticks lies just below 2, so it still reads 1.
  const struct {
    int ticks;
    std::int64_t seconds;
  } cases[] = {{0, 0}, {39, 0}, {40, 1}, {80, 1}, {120, 2}};
  // The tick counts in the table are running totals and must ascend: going from the case of 39 to
  // that of 40 takes one more OnTimer.
  int done = 0;
  for (const auto& c : cases) {
    for (; done < c.ticks; ++done) mApp->OnTimer();
    // A tick adds 0.025 s and the sum is cut to whole seconds, so 39 ticks (0.975 s) read 0 and 40
    // read 1.
    EXPECT_EQ(GetUpTime(), c.seconds) << c.ticks << " ticks";
  }
}

TEST_F(AppTest, EachTickCountsAQuarterOfATenthAlsoAtAnotherRefreshRate) {
  ASSERT_NE(kSetRefreshRate, nullptr);
  // The rate must not change the step: at 1/100 s a tick, 40 ticks would give 0.4 s instead of 1.
  kSetRefreshRate(100);
  for (int i = 0; i < 40; ++i) mApp->OnTimer();
  EXPECT_EQ(GetUpTime(), 1);
  EXPECT_DOUBLE_EQ(mApp->GetUpTime(), 1.0);
}

TEST_F(AppTest, TickListenersRunInRegistrationOrderAndStopWithTheirLastRelease) {
  gTicks.clear();
  Reference<Common::Callback, false> one = CreateListener(kNotifyTick, nullptr, RecordOne);
  Reference<Common::Callback, false> two = CreateListener(kNotifyTick, nullptr, RecordTwo);
  mApp->OnTimer();
  // Dropping the last reference takes the listener off the list, so the second tick adds just a 2.
  one = nullptr;
  mApp->OnTimer();
  EXPECT_EQ(gTicks, (std::vector<int>{1, 2, 2}));
  EXPECT_EQ(mApp->GetSignal(kNotifyTick).GetCount(), 1u);
}

// State that both callbacks below receive as their user pointer; it lives in the test and so
// outlasts the listeners it holds.
struct SelfReleasing {
  Reference<Common::Callback, false> callback;
  Reference<Common::Callback, false> added;
  int calls = 0;
};

void ReleaseOwnCallback(void* user) {
  auto& state = *static_cast<SelfReleasing*>(user);
  ++state.calls;
  // This drops the last reference to the callback that is running, so the signal has to survive
  // losing its current listener. What follows uses state and gTicks, not the callback.
  state.callback = nullptr;
  gTicks.push_back(0);
}

void AddListenerOnce(void* user) {
  auto& state = *static_cast<SelfReleasing*>(user);
  gTicks.push_back(1);
  // The check keeps later ticks from replacing the listener, which would move it to a new
  // registration.
  if (!state.added.Get()) state.added = CreateListener(kNotifyTick, nullptr, RecordTwo);
}

TEST_F(AppTest, TickListenerMayReleaseItselfAndAddOthersThatRunInTheSameTick) {
  gTicks.clear();
  SelfReleasing state;
  state.callback = CreateListener(kNotifyTick, &state, ReleaseOwnCallback);
  Reference<Common::Callback, false> adder = CreateListener(kNotifyTick, &state, AddListenerOnce);
  mApp->OnTimer();
  // The first listener logs 0 and removes itself, the second logs 1 and adds RecordTwo, and the
  // same pass still reaches that one, which logs 2. On the next tick 0 is missing.
  EXPECT_EQ(gTicks, (std::vector<int>{0, 1, 2}));
  mApp->OnTimer();
  EXPECT_EQ(gTicks, (std::vector<int>{0, 1, 2, 1, 2}));
  EXPECT_EQ(state.calls, 1);
}

TEST_F(AppTest, TimerCallsOnlyTickListeners) {
  gTicks.clear();
  Reference<Common::Callback, false> devices = CreateListener(kNotifyDevicesChanged, nullptr, RecordOne);
  Reference<Common::Callback, false> menu = CreateListener(kNotifyMenuCommand1, nullptr, RecordTwo);
  mApp->OnTimer();
  EXPECT_TRUE(gTicks.empty());
  // Notifying directly shows that both listeners were registered, so the empty list above was not
  // due to a failed set-up.
  mApp->GetSignal(kNotifyDevicesChanged).Notify();
  mApp->GetSignal(kNotifyMenuCommand1).Notify();
  EXPECT_EQ(gTicks, (std::vector<int>{1, 2}));
}

TEST_F(AppTest, ListenerOfAnUnknownKindIsInNoList) {
  // kNotificationCount is one past the last valid kind. The caller still gets a listener object,
  // but it belongs to no signal.
  Reference<Common::Callback, false> stray =
      CreateListener(static_cast<Notification>(kNotificationCount), nullptr, RecordOne);
  EXPECT_EQ(stray->GetSignal(), nullptr);
}

TEST_F(AppTest, PathPastTheLastFolderIsEmpty) {
  EXPECT_EQ(GetPath(static_cast<Path>(kFolderCount)).GetSize(), 0u);
  EXPECT_EQ(GetPath(static_cast<Path>(1000)).GetSize(), 0u);
}

TEST_F(AppTest, TranslateKeyFollowsTheKeyTable) {
  // Each row gives a character, the key expected for it and whether it counts as text. The two
  // results are independent: 0x00E9 is text without a key, 0xF700 a key without text. Several
  // characters may share a key, as 'a' and 'A' do, or 3 and 13.
  const struct {
    wchar_t character;
    KeyCode code;
    bool text;
  } cases[] = {
      {0x00E9, kKeyNone, true},
      {0xF700, kKeyUp, false},
      {L'A', kKeyA, true},
      {L'a', kKeyA, true},
      {L'z', kKeyZ, true},
      {L'Z', kKeyZ, true},
      {L'0', kKey0, true},
      {L'9', kKey9, true},
      {L' ', kKeySpace, true},
      {L'+', kKeyPlus, true},
      {L'-', kKeyMinus, true},
      {L'/', kKeySlash, true},
      {L'*', kKeyAsterisk, true},
      {L'=', kKeyEquals, true},
      {L'{', kKeyLeftBracket, true},
      {L']', kKeyRightBracket, true},
      {0, kKeyNone, false},
      {1, kKeyNone, false},
      {3, kKeyReturn, false},
      {13, kKeyReturn, false},
      {9, kKeyTab, false},
      {25, kKeyTab, false},
      {27, kKeyEscape, false},
      {31, kKeyNone, false},
      {127, kKeyBackspace, false},
      {0xF704, kKeyF1, false},
      {0xF70F, kKeyF12, false},
      {0xF710, kKeyNone, false},
      {0xF711, kKeyNone, false},
      {0xF703, kKeyRight, false},
      {0xF729, kKeyHome, false},
      {0xF72B, kKeyEnd, false},
      {0xF72C, kKeyPageUp, false},
      {0xF72D, kKeyPageDown, false},
      {0xF746, kKeyHelp, false},
      {0xF728, kKeyDelete, false},
      {L'!', kKeyNone, true},
      // Above 16 bits: no key, even where the low 16 bits name one.
      {0x1F700, kKeyNone, true},
  };
  for (const auto& c : cases) {
    const App::KeyEntry entry = mApp->TranslateKey(c.character);
    EXPECT_EQ(entry.Get<0>(), c.code) << std::hex << static_cast<unsigned int>(c.character);
    EXPECT_EQ(entry.Get<1>(), c.text) << std::hex << static_cast<unsigned int>(c.character);
  }
}

/// The screens a test hands the App.
std::vector<Screen> gScreens;

// Appends to the App's array, reading gScreens at the moment of the call; later changes to
// gScreens do not reach the App by themselves.
void ProvideScreens(void*, Array<Screen>& screens) {
  for (const Screen& screen : gScreens) screens.Append(screen);
}

TEST_F(AppTest, WithoutScreensTheScaleFactorIsTwo) {
  EXPECT_EQ(mApp->GetScreens().GetSize(), 0u);
  EXPECT_EQ(mApp->GetDisplayScaleFactor(), 2);
  EXPECT_EQ(mApp->GetTallestScreenHeight(), 0);
}

// The smallest scale is cut to a whole number and held between 1 and 2: 1.5 gives 1, 0.5 gives 1
// and 3 gives 2. Heights are cut too, so 2160.9 counts as 2160.
TEST_F(AppTest, ScaleFactorIsTheSmallestWholeScaleOfAllScreens) {
  const struct {
    std::vector<Screen> screens;
    int factor;
    int tallest;
  } cases[] = {
      {{}, 2, 0},
      {{{0, 0, 2560, 1440.5, 2}, {2560, 0, 1920, 1080, 1}}, 1, 1440},
      {{{0, 0, 1440, 900, 2}, {0, 900, 1440, 2160.9, 2}}, 2, 2160},
      {{{0, 0, 1440, 900, 3}}, 2, 900},
      {{{0, 0, 1440, 900, 1.5}}, 1, 900},
      // A scale below 1 used to make a factor of 0; it counts as 1.
      {{{0, 0, 1440, 900, 0.5}}, 1, 900},
  };
  for (const auto& c : cases) {
    gScreens = c.screens;
    // Setting the same source again makes the App read the screens afresh, which lets one App
    // serve all cases.
    mApp->SetScreenSource(ProvideScreens, nullptr);
    EXPECT_EQ(mApp->GetScreens().GetSize(), c.screens.size());
    EXPECT_EQ(mApp->GetDisplayScaleFactor(), c.factor) << c.screens.size() << " screens";
    EXPECT_EQ(mApp->GetTallestScreenHeight(), c.tallest) << c.screens.size() << " screens";
  }
}

TEST_F(AppTest, ScreenNotificationTakesTheCurrentScreens) {
  gScreens = {{0, 0, 800, 600, 1}};
  mApp->SetScreenSource(ProvideScreens, nullptr);
  gScreens = {{0, 0, 2880, 1800, 2}};
  // Still the scale of the first list: the App keeps what it read in SetScreenSource until
  // OnScreenNotification asks the source again.
  EXPECT_EQ(mApp->GetDisplayScaleFactor(), 1);
  mApp->OnScreenNotification();
  ASSERT_EQ(mApp->GetScreens().GetSize(), 1u);
  EXPECT_EQ(mApp->GetScreens()[0].width, 2880);
  EXPECT_EQ(mApp->GetDisplayScaleFactor(), 2);
  EXPECT_EQ(mApp->GetTallestScreenHeight(), 1800);
}

/// djb2 in 64 bits over bytes taken as signed.
std::uint64_t Djb2(const std::string& bytes) {
  std::uint64_t hash = 5381;
  // Byte 0xC3 is -61 as signed char; the cast turns that into 2^64 - 61, and the unsigned sum
  // wraps, which amounts to subtracting 61.
  for (char byte : bytes) hash = hash * 33 + static_cast<std::uint64_t>(static_cast<signed char>(byte));
  return hash;
}

TEST(SystemID, HashCoversTheIdentifierAndZeroPaddingTo39Bytes) {
  const std::string uuid = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
  ASSERT_EQ(uuid.size(), 36u);
  // A zero byte adds nothing but still multiplies the hash by 33, so the 3 padding bytes change
  // the result.
  EXPECT_EQ(App::HashSystemID({uuid.data(), 36}), Djb2(uuid + std::string(3, '\0')));
  EXPECT_EQ(App::HashSystemID({}), Djb2(std::string(39, '\0')));
  const std::string longer(50, 'x');
  // Input past 39 bytes is ignored: 50 characters hash like the first 39.
  EXPECT_EQ(App::HashSystemID({longer.data(), 50}), Djb2(std::string(39, 'x')));
}

TEST(SystemID, BytesAboveAsciiCountAsNegative) {
  const std::string accented = "caf\xC3\xA9";
  std::uint64_t unsignedHash = 5381;
  // The same 39 bytes (5 plus 34 zeros) with 0xC3 added as 195 rather than -61; the hash must
  // differ from this one.
  for (unsigned char byte : accented + std::string(34, '\0')) unsignedHash = unsignedHash * 33 + byte;
  EXPECT_EQ(App::HashSystemID({accented.data(), 5}), Djb2(accented + std::string(34, '\0')));
  EXPECT_NE(App::HashSystemID({accented.data(), 5}), unsignedHash);
}

TEST_F(AppTest, SystemIDComesFromTheMachineID) {
  std::ifstream file("/etc/machine-id");
  std::string identifier;
  // Extraction stops at white space, so the line end is not part of the identifier. An absent or
  // empty file means an ID of 0.
  if (!(file >> identifier)) {
    EXPECT_EQ(mApp->GetSystemID(), 0u);
    return;
  }
  EXPECT_EQ(mApp->GetSystemID(), App::HashSystemID({identifier.data(), static_cast<unsigned int>(identifier.size())}));
}

TEST_F(AppTest, AppEndsWithItsLastReleaseAndIsBuiltFreshByTheNextAquire) {
  gTicks.clear();
  Reference<Common::Callback, false> listener = CreateListener(kNotifyTick, nullptr, RecordOne);
  for (int i = 0; i < 40; ++i) mApp->OnTimer();
  mApp->Release();
  // The old App is gone; Build below sets the pointer to the new one, which TearDown then
  // releases.
  mApp = nullptr;
  EXPECT_FALSE(App::IsAwake());
  EXPECT_EQ(kSetRefreshRate, nullptr);
  // The listener outlives the list it was in, detached.
  EXPECT_EQ(listener->GetSignal(), nullptr);
  // The one count left is the test's own reference.
  EXPECT_EQ(listener->GetRetainCount(), 1u);

  App& fresh = Build();
  EXPECT_EQ(fresh.GetUpTime(), 0.0);
  EXPECT_TRUE(fresh.GetSignal(kNotifyTick).IsEmpty());
  EXPECT_NE(kSetRefreshRate, nullptr);
  fresh.OnTimer();
  // The new App's tick does not reach the old listener, so the 40 entries from before stay as they
  // are.
  EXPECT_EQ(gTicks.size(), 40u);
}

}  // namespace
}  // namespace Vantor::System::Linux
