/*
 * Checks Form and TabGroup by building them on the heap, driving them with direct calls such as
 * SetIndex, OnMouseClick and OnKeyPress, and reading back children, layout flags, base styles and
 * messages. GroupStyle gives a small style tree, so a test can tell by address which style reached
 * which part. TabGroupTest puts a group of three pages below a GroupOwner, which logs Select
 * messages and counts the others; that separates what leaves the group from what stops there. The
 * fixture makes its objects after the base SetUp and releases them before the base TearDown.
 */
#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/library/LayoutData.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/Text.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/Form.h"
#include "framework/gui/widgets/TabGroup.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

using Data::Detail::Setter;

// Walks from the last child back through GetPrevious, so the result names the last child first.
// The expected lists in these tests are written in that order: {header, body} means the header is
// the form's last child.
std::vector<Core::Object*> Children(const Core::Object& parent) {
  std::vector<Core::Object*> children;
  for (Core::Object* child = parent.GetLast(); child; child = child->GetPrevious()) children.push_back(child);
  return children;
}

std::wstring Shown(const GLX::Text& text) { return std::wstring(text.GetValue().begin(), text.GetValue().end()); }

// Keeps the low six bits of align_flags, the ones that Alignment packs, so other flags in the same
// field cannot upset a comparison.
unsigned int AlignmentOf(const Object& object) { return object.GetLayoutData().align_flags & 0x3Fu; }
// Packs three two-bit values: positioning in bits 0-1, x in bits 2-3, y in bits 4-5. Values 1, 2
// and 3 would give 1 | 8 | 48 = 57. A value above 3 would spill into its neighbour.
constexpr unsigned int Alignment(Positioning positioning, Orientation x, Orientation y) {
  return positioning | x << 2 | y << 4;
}

/// A style with "header" (holding "tab") and "body" children.
struct GroupStyle {
  // The member initialisers have made all four styles by the time this body runs. The tab style
  // hangs below the header, not the root, so a group has to go through the header to find it.
  GroupStyle() {
    StoreChild(*root, "header", header);
    StoreChild(*header, "tab", tab);
    StoreChild(*root, "body", body);
  }
  // Stores the child under the hashed id. OnStoreObject is handed a reference to the base type, so
  // a second reference is made here; the member keeps its own, which lets tests compare addresses
  // later.
  static void StoreChild(Style& parent, const char* id, Reference<Style>& child) {
    Reference<Vantor::Object> stored(*child);
    parent.OnStoreObject(Address::Of<Style>(Key32(id)), stored);
  }
  Reference<Style> root = MakeStyle();
  Reference<Style> header = MakeStyle();
  Reference<Style> tab = MakeStyle();
  Reference<Style> body = MakeStyle();
};

class FormTest : public HeldLibraryTest {};

TEST_F(FormTest, TheHeaderLabelLiesAboveTheBodyAndShowsTheTitle) {
  const Reference<Form> titled(*new (Heap{}) Form(WString(WStringView(L"Tempo", 5))));
  const Reference<Form> plain(*new (Heap{}) Form());
  EXPECT_EQ(Shown(titled->GetHeader().GetText()), L"Tempo");
  EXPECT_EQ(Shown(plain->GetHeader().GetText()), L"");
  // Both forms go through the same checks, so a form without a title must still have a header in
  // the same place, only with empty text.
  for (Form* form : {titled.Get(), plain.Get()}) {
    EXPECT_EQ(Children(*form), (std::vector<Core::Object*>{&form->GetHeader(), &form->GetBody()}));
    EXPECT_EQ(form->GetLayoutData().layout_flags & kFlowY, kFlowY);
    EXPECT_EQ(form->GetBody().GetLayoutData().layout_flags & kFlowY, kFlowY);
    EXPECT_EQ(AlignmentOf(form->GetHeader()), Alignment(kPositioningInline, kOrientationNear, kOrientationFit));
    EXPECT_EQ(AlignmentOf(form->GetBody()), Alignment(kPositioningInline, kOrientationFit, kOrientationFit));
    EXPECT_EQ(form->GetHeader().GetText().GetClip(), GLX::Text::kClipNone);
  }
}

TEST_F(FormTest, FormsOfOneStyleShareOneReadingThatStylesHeaderAndBody) {
  GroupStyle style;
  const Reference<Form> first(*new (Heap{}) Form());
  const Reference<Form> second(*new (Heap{}) Form());
  first->SetStyle(*style.root);
  // The first SetStyle leaves the compiled style in the style object itself. The pointer must be
  // non-null before it is compared below, since two null results would also be equal.
  const Form::CStyle* made = Setter<Form::CStyle>::Get(*style.root, Style::kCompiledStyleKey);
  ASSERT_NE(made, nullptr);
  second->SetStyle(*style.root);
  EXPECT_EQ(Setter<Form::CStyle>::Get(*style.root, Style::kCompiledStyleKey), made) << "built once";
  for (Form* form : {first.Get(), second.Get()}) {
    EXPECT_EQ(&form->GetHeader().GetBaseStyle(), style.header.Get());
    EXPECT_EQ(&form->GetBody().GetBaseStyle(), style.body.Get());
  }
}

TEST_F(FormTest, AStyleWithoutPartsGivesThemTheNullStyle) {
  const Reference<Style> bare = MakeStyle();
  const Reference<Form> form(*new (Heap{}) Form());
  form->SetStyle(*bare);
  // A part without a style points at the shared null instance and not at a null pointer, which is
  // why GetBaseStyle can return a reference here.
  Style* null = Vantor::Detail::NullInstance<Style>::instance;
  EXPECT_EQ(&form->GetHeader().GetBaseStyle(), null);
  EXPECT_EQ(&form->GetBody().GetBaseStyle(), null);
}

/// A parent recording every Select reaching it, with the tab states then.
class GroupOwner final : public Object {
 public:
  // Counts anything but Select and returns false for it, so it stays unhandled. For a Select it
  // logs source and index together, which keeps the two vectors the same length, and then runs the
  // callback while the message is still being delivered.
  bool OnMessage(Object& source, Msg& msg) override {
    if (msg.GetID() != MsgID::kSelect) return ++others, false;
    sources.push_back(&source);
    indices.push_back(GetEventIndex(msg, MsgID::kSelect));
    if (onSelect) onSelect();
    return true;
  }
  std::function<void()> onSelect;
  std::vector<Object*> sources;
  std::vector<unsigned int> indices;
  int others = 0;
};

/// A group of three pages "a", "b", "c" in its own style, under a recording owner.
class TabGroupTest : public HeldLibraryTest {
 protected:
  // The style is set before the items are added, so GetTabStyle already names this style's "tab"
  // when it is passed to AddItem_.
  void SetUp() override {
    HeldLibraryTest::SetUp();
    style = std::make_unique<GroupStyle>();
    owner = new (Heap{}) GroupOwner();
    group = new (Heap{}) TabGroup();
    group->SetParent(*owner);
    group->SetStyle(*style->root);
    for (auto& page : pages) page = new (Heap{}) Object();
    const wchar_t* labels[] = {L"a", L"b", L"c"};
    for (int i = 0; i < 3; ++i) group->AddItem_(group->GetTabStyle(), WStringView(labels[i], 1), *pages[i]);
  }

  // Releases in the reverse order of SetUp, with the base last. Left to the member destructors,
  // these references would be dropped only after the base TearDown had run.
  void TearDown() override {
    for (auto& page : pages) page = nullptr;
    group = nullptr;
    owner = nullptr;
    style = nullptr;
    HeldLibraryTest::TearDown();
  }

  /// Which tabs wear "selected".
  std::vector<bool> Selected() const {
    std::vector<bool> states;
    for (unsigned int i = 0; i < group->GetTabCount(); ++i) states.push_back(group->GetTab(i).CheckState(kSelected));
    return states;
  }

  // Made in SetUp, once the library is there.
  std::unique_ptr<GroupStyle> style;
  Reference<GroupOwner, false> owner;
  Reference<TabGroup, false> group;
  Reference<Object, false> pages[3];
};

TEST_F(TabGroupTest, TabsArePointingButtonsInTheBarAndThePagesGoToTheSelector) {
  EXPECT_EQ(Children(*group), (std::vector<Core::Object*>{&group->GetTabBar(), &group->GetPages()}));
  EXPECT_EQ(AlignmentOf(group->GetTabBar()), Alignment(kPositioningInline, kOrientationNear, kOrientationFit));
  EXPECT_EQ(AlignmentOf(group->GetPages()), Alignment(kPositioningInline, kOrientationFit, kOrientationFit));
  ASSERT_EQ(group->GetTabCount(), 3u);
  EXPECT_EQ(group->GetPages().GetItemCount(), 3u);
  for (unsigned int i = 0; i < 3; ++i) {
    Object& tab = group->GetTab(i);
    ASSERT_TRUE(tab.IsA<Button>());
    EXPECT_EQ(&tab.GetParent(), &group->GetTabBar());
    EXPECT_EQ(tab.GetMouseCursor(), System::kMouseCursorPointer);
    EXPECT_EQ(&tab.GetBaseStyle(), style->tab.Get());
    EXPECT_EQ(AlignmentOf(tab), Alignment(kPositioningInline, kOrientationNear, kOrientationFit));
    const GLX::Text* text = Setter<GLX::Text>::Get(tab, Key32());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Shown(*text), std::wstring(1, L"abc"[i]));
    EXPECT_EQ(text->GetClip(), GLX::Text::kClipNone);
  }
  EXPECT_EQ(&group->GetTabBar().GetBaseStyle(), style->header.Get());
  EXPECT_EQ(&group->GetPages().GetBaseStyle(), style->body.Get());
  // Tab 0 comes first in a list read from the last child, so each added tab lies before the
  // earlier ones in the sibling order.
  EXPECT_EQ(Children(group->GetTabBar()),
            (std::vector<Core::Object*>{&group->GetTab(0), &group->GetTab(1), &group->GetTab(2)}));
}

struct PressCase {
  const char* name;
  unsigned char buttons;  ///< bit 0 secondary, bit 1 double
  unsigned int tab;
  unsigned int index;     ///< afterwards, from page 0
};

class TabGroupPressTest : public TabGroupTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(TabGroupPressTest, OnlyALeftPressOnATabShowsItsPageAndNothingFromATabGetsOut) {
  const PressCase& c = GetParam();
  group->GetPages().SetIndex(0);
  // SetIndex(0) has just sent a Select of its own. It is cleared away so that the logs hold only
  // what the press causes.
  owner->sources.clear();
  owner->indices.clear();
  group->GetTab(c.tab).OnMouseClick(c.buttons);
  group->GetTab(c.tab).OnMouseRelease();
  EXPECT_EQ(group->GetPages().GetIndex(), c.index);
  // The count is not reset in this test, so zero also covers what building the group and showing
  // page 0 sent.
  EXPECT_EQ(owner->others, 0) << "the press and release stop at the group";
  // Index 0 can stand for "no switch" because each case presses tab 1 or 2. A new case that
  // presses tab 0 would break this reading.
  const bool switched = c.index != 0;
  EXPECT_EQ(owner->sources, switched ? std::vector<Object*>{group.Get()} : std::vector<Object*>{});
}

INSTANTIATE_TEST_SUITE_P(Presses, TabGroupPressTest,
                         ::testing::Values(PressCase{"Left", 0, 2, 2}, PressCase{"LeftDouble", 2, 1, 1},
                                           PressCase{"Right", 1, 2, 0}, PressCase{"RightDouble", 3, 1, 0}),
                         [](const auto& info) { return info.param.name; });

TEST_F(TabGroupTest, TheShownPagesTabIsSelectedBeforeTheGroupSaysSelect) {
  std::vector<bool> statesWhenTold;
  // The states are taken inside the Select. Reading them after SetIndex returned would not show
  // whether the tab changed before or after the owner was told.
  owner->onSelect = [&] { statesWhenTold = Selected(); };
  group->GetPages().SetIndex(1);
  EXPECT_EQ(statesWhenTold, (std::vector<bool>{false, true, false}));
  // The second change shows that the tab of the page left behind loses "selected".
  group->GetPages().SetIndex(2);
  EXPECT_EQ(Selected(), (std::vector<bool>{false, false, true}));
}

TEST_F(TabGroupTest, APageWithoutATabIsReportedWithoutTouchingTheTabs) {
  group->GetPages().SetIndex(0);
  const Reference<Object> extra(*new (Heap{}) Object());
  // Goes straight to the selector and bypasses AddItem_, so page 3 exists while the group has tabs
  // 0 to 2 only. Showing it still sends a Select with index 3, and tab 0 stays selected.
  group->GetPages().AddItem(*extra);
  group->GetPages().SetIndex(3);
  EXPECT_EQ(Selected(), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(owner->indices, (std::vector<unsigned int>{0, 3}));
}

struct TabKeyCase {
  const char* name;
  unsigned int from;  ///< kNone: no page shown
  unsigned int to;
};

class TabGroupKeyTest : public TabGroupTest, public ::testing::WithParamInterface<TabKeyCase> {};

TEST_P(TabGroupKeyTest, TabStepsToTheNextPageAndWraps) {
  const TabKeyCase& c = GetParam();
  // Without this call the selector stays as SetUp left it, with no page shown. The Tab key is then
  // still swallowed but has nothing to step.
  if (c.from != Selector::kNone) group->GetPages().SetIndex(c.from);
  EXPECT_TRUE(group->OnKeyPress(System::kKeyTab, false)) << "swallowed";
  EXPECT_EQ(group->GetPages().GetIndex(), c.to);
  EXPECT_EQ(owner->others, 0);
}

INSTANTIATE_TEST_SUITE_P(Pages, TabGroupKeyTest,
                         ::testing::Values(TabKeyCase{"FromTheFirst", 0, 1}, TabKeyCase{"FromTheLastToTheFirst", 2, 0},
                                           TabKeyCase{"WithoutAPageNothing", Selector::kNone, Selector::kNone}),
                         [](const auto& info) { return info.param.name; });

// A press on a tab gives it the focus; its Tab key used to be swallowed as
// one more message from a tab, so the key did nothing after any tab press.
TEST_F(TabGroupTest, TheTabKeyFromAFocusedTabStillStepsThePages) {
  group->GetPages().SetIndex(2);
  // Sent to the tab instead of the group, so the key has to travel up through the bar. Page 2 is
  // the last of three, which makes the expected step a wrap to 0.
  EXPECT_TRUE(group->GetTab(2).OnKeyPress(System::kKeyTab, false));
  EXPECT_EQ(group->GetPages().GetIndex(), 0u);
  EXPECT_EQ(owner->others, 0);
}

// Every other key of a focused tab used to stop at the group as well, so a
// click on a tab took the window's shortcuts away until a click elsewhere.
TEST_F(TabGroupTest, AFocusedTabsOtherKeysGoOnToTheGroupsOwner) {
  struct Case {
    const char* name;
    std::function<void(Object& tab)> send;
  };
  const Case cases[] = {
      {"Return", [](Object& tab) { tab.OnKeyPress(System::kKeyReturn, false); }},
      {"F8", [](Object& tab) { tab.OnKeyPress(System::kKeyF8, false); }},
      {"a repeated R", [](Object& tab) { tab.OnKeyPress(System::kKeyR, true); }},
      {"a release", [](Object& tab) { Event::Emit(tab, MsgID::kKeyUp, Data::Dynamic()); }},
      {"a character", [](Object& tab) { tab.OnCharacter(L'x'); }},
  };
  for (const Case& c : cases) {
    // The keys go to tab 1 while page 0 is shown, so a key mistaken for a press on the tab would
    // show as index 1.
    group->GetPages().SetIndex(0);
    // Reset for each case, so the count of 1 means the message arrives once, neither lost nor
    // repeated.
    owner->others = 0;
    c.send(group->GetTab(1));
    EXPECT_EQ(group->GetPages().GetIndex(), 0u) << c.name;
    EXPECT_EQ(owner->others, 1) << c.name << " reaches the owner";
  }
}

TEST_F(TabGroupTest, OtherKeysGoOn) {
  group->GetPages().SetIndex(0);
  group->OnKeyPress(System::kKeyReturn, false);
  EXPECT_EQ(group->GetPages().GetIndex(), 0u);
  EXPECT_GT(owner->others, 0);
}

TEST_F(TabGroupTest, ACustomTabStyleSurvivesARestyleWhileTheOthersFollow) {
  const Reference<Style> custom = MakeStyle();
  const Reference<Object> page(*new (Heap{}) Object());
  // The first three tabs were added with the group's own tab style and move to the new one. This
  // tab was given a different style and has to keep it.
  group->AddItem_(*custom, WStringView(L"d", 1), *page);
  GroupStyle next;
  group->SetStyle(*next.root);
  for (unsigned int i = 0; i < 3; ++i) EXPECT_EQ(&group->GetTab(i).GetBaseStyle(), next.tab.Get());
  EXPECT_EQ(&group->GetTab(3).GetBaseStyle(), custom.Get());
  EXPECT_EQ(&group->GetTabBar().GetBaseStyle(), next.header.Get());
  EXPECT_EQ(&group->GetPages().GetBaseStyle(), next.body.Get());
  EXPECT_EQ(&group->GetTabStyle(), next.tab.Get());
}

TEST_F(TabGroupTest, TheTabsRunAcrossTheGroupsFlowWithoutCentringOrWrapping) {
  for (const unsigned char flow : {kFlowY, kFlowX}) {
    group->SetFlow(static_cast<unsigned char>(flow | kFlowCenter | kFlowWrap));
    // The bar is given the group's own axis on purpose, so the layout has to turn it: with the
    // group on kFlowY the bar must end on kFlowX. Its kFlowInvert has to survive the turn.
    group->GetTabBar().SetFlow(kFlowInvert | (flow == kFlowY ? kFlowY : kFlowX));
    Core::Object::Internal::Refresh(*group);
    EXPECT_EQ(group->GetLayoutData().layout_flags & 0x0Fu, flow);
    EXPECT_EQ(group->GetTabBar().GetLayoutData().layout_flags & 0x0Fu,
              kFlowInvert | (flow == kFlowY ? kFlowX : kFlowY));
  }
}

TEST_F(TabGroupTest, ClearRemovesEveryTabAndPage) {
  group->GetPages().SetIndex(1);
  // A weak reference does not keep the button alive. Reading the null instance after Clear shows
  // that the tab was destroyed and not merely taken out of the bar.
  Vantor::Detail::WeakReference<Core::Object> tab(group->GetTab(0));
  group->Clear();
  EXPECT_TRUE(Children(group->GetTabBar()).empty());
  EXPECT_EQ(group->GetTabCount(), 0u);
  EXPECT_EQ(group->GetPages().GetItemCount(), 0u);
  EXPECT_EQ(group->GetPages().GetIndex(), Selector::kNone);
  EXPECT_EQ(tab.Get(), Vantor::Detail::NullInstance<Core::Object>::instance) << "the bar held the button";
}

}  // namespace
}  // namespace Vantor::GLX::Testing
