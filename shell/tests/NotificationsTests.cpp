/*
 * Checks notifications from the message that asks for one to the row that shows it, fades and
 * leaves. ShowNotification puts a Notifications object into the host on first use and adds rows to
 * it; once the last row has gone, that object leaves the host too. The tests move time by hand
 * with Run and find the list and its rows again through List, Rows and Row, because either may
 * have gone after any frame.
 */
#include "shell/Notifications.h"

#include "shell/Graphics.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/library/Timer.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/ObjectInternal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace ORV {
namespace {

using namespace Vantor;
using Data::Detail::Setter;

constexpr float kTick = 0.025f;
/// The height the item style gives a row.
constexpr float kRowHeight = 20;

// The local Reference ends on return, so the style lives on through the parent it was stored in
// and is valid as long as that parent keeps it.
GLX::Style& AddChild(GLX::Style& parent, const char* id) {
  Reference<Vantor::Object> child(GLX::Testing::MakeStyle());
  parent.OnStoreObject(Address::Of<GLX::Style>(Key32(id)), child);
  return static_cast<GLX::Style&>(*child);
}

std::wstring Shown(const GLX::Object& object) {
  const WString& text = GLX::GetText(object, Key32());
  return std::wstring(text.begin(), text.end());
}

/// A host view and a sheet whose notification rows are 20 high; the frames
/// are clocked by hand, kTick seconds each.
class NotificationsTest : public GLX::Testing::HeldLibraryTest {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    sheet = GLX::Testing::MakeStyle().Get();
    GLX::Style& block = AddChild(*sheet, "Notifications");
    GLX::Testing::PutNumbers(AddChild(block, "Item"), "size", {120, kRowHeight});
    host = new (Heap{}) GLX::Object();
  }
  // Releases in the reverse order of SetUp, so the fixture holds neither host nor sheet when the
  // base class tears down.
  void TearDown() override {
    host = nullptr;
    sheet = nullptr;
    HeldLibraryTest::TearDown();
  }

  /// The host's notification list, or null.
  Notifications* List() const {
    for (GLX::Core::Object* child = host->GetLast(); child; child = child->GetPrevious())
      if (child->IsA<Notifications>()) return static_cast<Notifications*>(child);
    return nullptr;
  }
  unsigned int Rows() const {
    unsigned int count = 0;
    if (const Notifications* list = List())
      for (GLX::Core::Object* row = list->GetList().GetLast(); row; row = row->GetPrevious()) ++count;
    return count;
  }
  // Index 0 is the oldest row, the topmost one. The list must exist and index must be below
  // Rows(), as the walk does not check for its end.
  GLX::Object& Row(unsigned int index) const {
    GLX::Core::Object* row = List()->GetList().GetLast();
    for (; index; --index) row = row->GetPrevious();
    return static_cast<GLX::Object&>(*row);
  }
  /// Clocks the animations and the list for seconds, frame by frame.
  void Run(float seconds) {
    // Rounded because a float quotient such as 0.25 / 0.025 may fall just short of 10, and
    // truncating it would lose a frame.
    for (int frames = static_cast<int>(std::lround(seconds / kTick)); frames > 0; --frames) {
      mLibrary->GetPlayer().Tick(kTick);
      // The list is looked up again in each frame, since the tick before may have removed it from
      // the host.
      if (Notifications* list = List()) list->OnClock(kTick);
    }
  }
  /// A row's height while it grows: its pinned height, else its measured one.
  static float Height(GLX::Object& row) {
    // Equal lower and upper bounds mean the height is pinned. Otherwise the row is refreshed
    // first, so that the measured size is not a stale one.
    const auto bounds = GLX::GetBounds(row, Key32());
    if (bounds.first.height == bounds.second.height) return bounds.first.height;
    GLX::Core::Object::Internal::Refresh(row);
    return row.GetLayoutData().measured_size.height;
  }

  Reference<GLX::Style, false> sheet;
  Reference<GLX::Object, false> host;
};

TEST_F(NotificationsTest, TheMessageCarriesTheTextUnderTheEmptyKeyAndTheKeyUnderItsOwn) {
  GLX::Object& source = *new (Heap{}) GLX::Object();
  // The message is sent from the child while the handler sits on the host, so it has to travel up
  // to the parent to be seen.
  source.SetParent(*host);
  std::wstring text;
  Key32 key;
  GLX::SetEventHandler(*host, kNotification, [&](GLX::Object&, GLX::Msg& msg) {
    const WString got = Setter<WString>::Get(msg, Key32(), WString());
    text.assign(got.begin(), got.end());
    key = Setter<Key32>::Get(msg, kNotificationKey, Key32());
    // Returning true marks the message as taken, and that is what EmitNotification reports back.
    return true;
  });
  EXPECT_TRUE(EmitNotification(source, L"Saved", Key32("save")));
  EXPECT_EQ(text, L"Saved");
  EXPECT_EQ(key, Key32("save"));
}

TEST_F(NotificationsTest, NobodyTakingTheMessageIsReported) {
  EXPECT_FALSE(EmitNotification(*host, L"lost", Key32()));
}

TEST_F(NotificationsTest, ARowGrowsAndFadesInStaysAndFadesOut) {
  ShowNotification(*host, L"Preset saved", *sheet);
  ASSERT_NE(List(), nullptr);
  EXPECT_EQ(List()->GetClass().GetKey(), Key32("Notifications"));
  ASSERT_EQ(Rows(), 1u);
  GLX::Object& row = Row(0);
  // Keeps the row alive after its list drops it, so that HasWindow can still be asked at the end.
  const Reference<GLX::Object> held(row);
  EXPECT_EQ(Shown(static_cast<GLX::Object&>(*row.GetLast())), L"Preset saved");
  EXPECT_EQ(GLX::GetOpacity(row, Key32()), 0) << "invisible before its first frame";

  struct Moment {
    float at;
    float faintest;
    float clearest;
    float lowest;
    float highest;
  };
  // The growth removes the same share of what is left every second: fast at
  // first, all but 0.3 % after its half second, and ends a few frames later;
  // the stay counts from there.
  const Moment kMoments[] = {{0.25f, 0.45f, 0.55f, 0.75f * kRowHeight, kRowHeight - 1},
                             {0.5f, 0.99f, 1, kRowHeight, kRowHeight},
                             {3.25f, 1, 1, kRowHeight, kRowHeight},
                             {3.5f, 0.1f, 0.9f, kRowHeight, kRowHeight}};
  float now = 0;
  for (const Moment& moment : kMoments) {
    // The moments are times since the start, so only the difference is run: 0.25, 0.25, 2.75 and
    // 0.25 seconds, or 10, 10, 110 and 10 frames.
    Run(moment.at - now);
    now = moment.at;
    SCOPED_TRACE(moment.at);
    ASSERT_NE(List(), nullptr);
    ASSERT_EQ(&row.GetParent(), &List()->GetList()) << "still listed";
    EXPECT_GE(GLX::GetOpacity(row, Key32()), moment.faintest);
    EXPECT_LE(GLX::GetOpacity(row, Key32()), moment.clearest);
    EXPECT_GE(Height(row), moment.lowest);
    EXPECT_LE(Height(row), moment.highest);
  }
  // Brings the total to 3.75 s, the time after which the other tests count a row as gone.
  Run(0.25f);
  EXPECT_EQ(List(), nullptr) << "the row went after its fade, and its empty list with it";
  EXPECT_FALSE(row.HasWindow());
}

// With animations off the row's play list skipped to its end as it started,
// so the row left its list before anyone saw it.
TEST_F(NotificationsTest, WithAnimationsOffARowShowsAtOnceForItsWholeTimeAndThenGoes) {
  // Has to live through the whole test, as animations are off only while the scope exists.
  const GLX::AnimationScope still;
  ShowNotification(*host, L"Saved", *sheet);
  ASSERT_EQ(Rows(), 1u);
  GLX::Object& row = Row(0);
  const Reference<GLX::Object> held(row);
  EXPECT_EQ(GLX::GetOpacity(row, Key32()), 1);
  EXPECT_EQ(Height(row), kRowHeight);
  // With animations off the row's stay is kept by a timer stored on the row itself under the empty
  // key. The test clocks it directly instead of calling Run.
  GLX::Detail::Timer* timer = Setter<GLX::Detail::Timer>::Get(row, Key32());
  ASSERT_NE(timer, nullptr);
  // 139 frames of 0.025 s make 3.475 s. The 140th reaches 3.5 s, and the 141st leaves room for
  // rounding in a float sum.
  for (int frame = 0; frame < 139; ++frame) timer->OnClock(kTick);
  EXPECT_EQ(Rows(), 1u) << "still there after 3.475 s";
  timer->OnClock(kTick);
  timer->OnClock(kTick);
  EXPECT_EQ(Rows(), 0u) << "gone after 3.5 s";
  EXPECT_FALSE(row.HasWindow());
}

TEST_F(NotificationsTest, TwoNotificationsStackInOneListEachOnItsOwnTiming) {
  ShowNotification(*host, L"first", *sheet);
  Notifications* list = List();
  Run(1);
  ShowNotification(*host, L"second", *sheet);
  EXPECT_EQ(List(), list) << "one list";
  ASSERT_EQ(Rows(), 2u);
  EXPECT_EQ(Shown(static_cast<GLX::Object&>(*Row(1).GetLast())), L"second") << "below the first";
  EXPECT_EQ(GLX::GetOpacity(Row(1), Key32()), 0);
  EXPECT_EQ(GLX::GetOpacity(Row(0), Key32()), 1);
  // The first row is now 3.75 s old and gone, while the second is at 2.75 s and still fully
  // visible.
  Run(2.75f);
  ASSERT_EQ(Rows(), 1u) << "the first went";
  EXPECT_EQ(Shown(static_cast<GLX::Object&>(*Row(0).GetLast())), L"second");
  EXPECT_EQ(GLX::GetOpacity(Row(0), Key32()), 1);
}

// "Rendering, hold mouse button..." stood above "Files ready for drag-drop" once the files were ready.
TEST_F(NotificationsTest, ANotificationOfAKeyTakesThePlaceOfTheOneOfThatKeyAloneOnItsOwnTiming) {
  const Key32 stage("stage");
  ShowNotification(*host, L"other", *sheet);
  ShowNotification(*host, L"working", *sheet, stage);
  Run(1);
  ShowNotification(*host, L"done", *sheet, stage);
  ASSERT_EQ(Rows(), 2u);
  EXPECT_EQ(Shown(static_cast<GLX::Object&>(*Row(0).GetLast())), L"other") << "a row of no key stays";
  EXPECT_EQ(Shown(static_cast<GLX::Object&>(*Row(1).GetLast())), L"done");
  ShowNotification(*host, L"unkeyed", *sheet);
  EXPECT_EQ(Rows(), 3u) << "no key replaces nothing";
  // "other" reaches 3.75 s and goes. "done" is only 2.75 s old; had it taken over the timing of
  // "working", it would have gone as well and left one row.
  Run(2.75f);
  ASSERT_EQ(Rows(), 2u) << "the first went, the replacing one runs on";
  EXPECT_EQ(Shown(static_cast<GLX::Object&>(*Row(0).GetLast())), L"done");
}

TEST_F(NotificationsTest, AnEmptyListLeavesItsHostAndTheNextNotificationMakesANewOne) {
  ShowNotification(*host, L"once", *sheet);
  // Holding the old list keeps its memory in use, so the new list cannot get the same address and
  // the comparison below means something.
  const Reference<GLX::Object> first(*List());
  Run(4);
  EXPECT_EQ(List(), nullptr);
  ShowNotification(*host, L"again", *sheet);
  ASSERT_NE(List(), nullptr);
  EXPECT_NE(List(), first.Get());
  EXPECT_EQ(Rows(), 1u);
}

TEST_F(NotificationsTest, TheListCoversItsHostAndStacksFromTheBottomLeft) {
  ShowNotification(*host, L"placed", *sheet);
  const Notifications& list = *List();
  const GLX::Detail::LayoutData& own = list.GetLayoutData();
  const GLX::Detail::LayoutData& rows = list.GetList().GetLayoutData();
  // The mask keeps three fields of two bits each: positioning, then the horizontal and the
  // vertical orientation. The outer object fits its host both ways, while the rows stand near
  // horizontally and far vertically, which is the bottom left.
  EXPECT_EQ(own.align_flags & 0x3F, GLX::kPositioningFloat | GLX::kOrientationFit << 2 | GLX::kOrientationFit << 4);
  EXPECT_EQ(rows.align_flags & 0x3F, GLX::kPositioningFloat | GLX::kOrientationNear << 2 | GLX::kOrientationFar << 4);
  EXPECT_EQ(list.MouseEnabled(), 0) << "clicks go through to the host";
}

// Without the shell's look alive the sheet was read from storage holding no
// instance; the rows then take the null style.
TEST_F(NotificationsTest, WithoutTheShellsLookTheListTakesTheNullStyle) {
  // The call below passes no sheet, so the style would come from the shell's look if one were
  // alive; the test means nothing unless it is absent.
  ASSERT_FALSE(Graphics::Exists());
  ShowNotification(*host, L"plain");
  ASSERT_NE(List(), nullptr);
  EXPECT_EQ(Rows(), 1u);
  EXPECT_EQ(Shown(static_cast<GLX::Object&>(*Row(0).GetLast())), L"plain");
}

}  // namespace
}  // namespace ORV
