/*
 * Drives the LFO view through the same calls and messages as a running interface and reads the
 * results back from the groups' parameters. The fixture builds the style tree, the engine and the
 * selection first. A test then makes and selects its groups, and the first call of View()
 * constructs the view over that selection. After Connect picks an LFO, OnUpdate has to run before
 * the sync text and the control indices are read. The sync menu is filled and answered by
 * messages, so no popup is shown.
 */
#include "instrument/ui/LfoView.h"

#include "audio/network/ParamTransaction.h"
#include "framework/core/Dynamic.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/MenuImpl.h"
#include "framework/gui/library/MessageKeys.h"
#include "instrument/ui/HintFile.h"
#include "instrument/ui/tests/SamplerTesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The LFO view over a sampler with two LFOs: its bindings to the focus
// group's LFO pages, the sync menu's edit of every selected group, and the
// modulator view's drag image.

namespace Sampler::Testing {
namespace {

namespace GLX = Vantor::GLX;
using Vantor::Key32;
using Vantor::Reference;

void ConfigureTwoLfos(Config& config) {
  ConfigureViewSampler(config);
  // The second page gives Connect(1) a target that differs from page 0, so a view stuck on the
  // first LFO is caught.
  config.lfoCount = 2;
}

Class& TwoLfoClass() {
  // A function-local static: built at the first call and shared by each later engine of this class
  // in the process.
  static Class engineClass(45, L"Lfo View Sampler", Key32("LfoViewSampler"), 1, L"tlv", &ConfigureTwoLfos);
  return engineClass;
}

// Stores a new style in its parent under the same key it is made with. The local Reference is
// dropped on return, so the returned reference is good only while the parent holds the child.
GLX::Style& Child(GLX::Style& style, const char* id) {
  Reference<Vantor::Object> made(*new (Vantor::Heap{}) GLX::Style(1.0f, Key32(id)));
  auto& child = static_cast<GLX::Style&>(*made);
  style.OnStoreObject(Vantor::Address::Of<GLX::Style>(Key32(id)), made);
  return child;
}

Reference<Plexa::HintFile> Hints() {
  static const std::string text;
  return Plexa::HintFile::Parse({reinterpret_cast<const unsigned char*>(text.data()), 0u}, L"test");
}

class LfoViewTest : public SamplerViewTest {
 protected:
  void SetUp() override {
    SamplerViewTest::SetUp();
    style = new (Vantor::Heap{}) GLX::Style(1.0f, Key32("LfoView"));
    Child(*style, "Display");
    dragStyle = &Child(*style, "DragCursor");
    Child(*style, "Param");
  }
  void TearDown() override {
    // The view was constructed with a reference to the style, so it goes first.
    view = nullptr;
    style = nullptr;
    SamplerViewTest::TearDown();
  }

  // Starts from the group the engine already has and creates the rest, then selects them all:
  // Groups(3) creates two. A count of 0 still gives the first group.
  std::vector<Group*> Groups(unsigned int count) {
    std::vector<Group*> groups{lfoEngine.GetComponent().GetGroups().GetFirstGroup()};
    while (groups.size() < count) groups.push_back(&Group::Create(lfoEngine));
    for (Group* group : groups) lfoSelection->Select(*group);
    return groups;
  }
  // Made on first use, so a test can fill the selection before the view is constructed; later
  // calls return the same view.
  LfoView& View() {
    if (!view.Get()) view = new (Vantor::Heap{}) LfoView(*lfoSelection, *hints, *style);
    return *view;
  }
  // The index of the page's first value, taken as the distance between two pointers into one value
  // array: a page that begins 12 values after the array's start gives 12.
  static unsigned int Start(const Group& group, std::uint32_t lfo) {
    return static_cast<unsigned int>(group.GetLfoPage(lfo).GetData() -
                                     group.GetParameters().GetAllocation().GetValues());
  }
  std::wstring SyncText() { return Wide(GLX::GetText(View().GetSyncControl().GetWidget(), Key32())); }
  /// The sync popup's menu as it opens: its rows; choice picks a row when not negative.
  std::vector<std::wstring> OpenSyncMenu(int choice) {
    Reference<GLX::Menu> menu = GLX::Menu::Create();
    // The open message carries an empty menu, and the handler of the sync control adds the rows to
    // it.
    Vantor::Data::Dynamic fields;
    Vantor::Data::Detail::Setter<GLX::Object>::Set(fields, GLX::Property::kMenu, *menu);
    EXPECT_TRUE(GLX::Event::Emit(View().GetSyncControl().GetWidget(), GLX::MsgID::kMenuOpen, std::move(fields)));
    std::vector<std::wstring> rows;
    std::vector<GLX::Object*> items;
    auto& content = static_cast<GLX::MenuImpl&>(*menu).GetContent();
    // Walking backwards from the last child yields the rows in the order the tests expect, so
    // index 0 is the last child.
    for (GLX::Core::Object* item = content.GetLast(); item; item = item->GetPrevious()) {
      items.push_back(static_cast<GLX::Object*>(item));
      rows.push_back(Wide(GLX::GetText(*items.back(), Key32())));
    }
    // With three rows a choice of 2 goes on to the select message, while -1 or 3 only returns the
    // rows.
    if (choice < 0 || static_cast<std::size_t>(choice) >= items.size()) return rows;
    Vantor::Data::Dynamic chosen;
    Vantor::Data::Detail::Setter<GLX::Object>::Set(chosen, GLX::Property::kItem, *items[choice]);
    Vantor::Data::Detail::Setter<unsigned int>::Set(chosen, GLX::Property::kIndex, static_cast<unsigned int>(choice));
    GLX::Event::Emit(*menu, GLX::MsgID::kMenuSelect, std::move(chosen));
    return rows;
  }

  TestEngine& lfoEngine = MakeEngine(TwoLfoClass());
  // Declared after lfoEngine because its initialiser uses it.
  Reference<Selection> lfoSelection{new (Vantor::Heap{}) Selection(lfoEngine)};
  Reference<GLX::Style, false> style;
  GLX::Style* dragStyle = nullptr;
  Reference<Plexa::HintFile> hints = Hints();
  Reference<LfoView, false> view;
};

TEST_F(LfoViewTest, LockInTheSecondLfosMenuSetsEverySelectedGroupInOneStep) {
  const std::vector<Group*> groups = Groups(3);
  View().Connect(1);
  View().Update();
  View().OnUpdate();
  // Counted after the view is connected and updated, so the difference below comes from the menu
  // alone.
  const unsigned int steps = UndoSteps();
  // Row 2 is Lock, and the mode stored in each group equals the row's index.
  EXPECT_EQ(OpenSyncMenu(2), (std::vector<std::wstring>{L"Off", L"Sync", L"Lock"}));
  for (const Group* group : groups) {
    EXPECT_EQ(group->GetLfoSyncMode(1), 2u);
    EXPECT_EQ(group->GetLfoSyncMode(0), 0u) << "the first LFO stays";
  }
  EXPECT_EQ(UndoSteps(), steps + 1);
  EXPECT_EQ(NewestStep(), L"Set Lfo Sync");
}

TEST_F(LfoViewTest, AfterConnectOneTheViewFollowsTheSecondLfoPage) {
  const std::vector<Group*> groups = Groups(2);
  Group& focus = *static_cast<Group*>(lfoSelection->GetFocus());
  focus.SetLfoSyncMode(1, 1);
  View().Connect(1);
  View().OnUpdate();
  EXPECT_EQ(SyncText(), L"Sync");
  const unsigned int start = Start(focus, 1);
  EXPECT_NE(start, Start(focus, 0));
  for (unsigned int i = 0; i < LfoView::kControlCount; ++i) {
    EXPECT_EQ(&View().GetControl(i).GetComponent(), &focus.GetParameters()) << i;
    EXPECT_EQ(View().GetControl(i).GetIndex(), start + i) << i;
  }
  // Page 0 was never edited, so going back must show Off and the first page's index, not values
  // left from page 1.
  View().Connect(0);
  View().OnUpdate();
  EXPECT_EQ(SyncText(), L"Off");
  EXPECT_EQ(View().GetControl(0).GetIndex(), Start(focus, 0));
}

TEST_F(LfoViewTest, TheDragCursorIsAnUnclippedCopyOfTheCurveThatKeepsItsOwnView) {
  Groups(1);
  View().OnUpdate();
  using Factory = ModulatorView::DragCursorFactory;
  // Looks the factory up by type and key on the view itself instead of calling a method of the
  // view.
  auto* factory = Vantor::Data::Detail::Setter<Factory>::Find(
      View(), Vantor::Data::Detail::Setter<Factory>::AddressOf(ModulatorView::kDragCursor));
  ASSERT_NE(factory, nullptr) << "the drag manager finds the factory in the view's bag";
  const Reference<GLX::Object> cursor = factory->GetValue()();
  ASSERT_TRUE(cursor->IsA<Plexa::Display>());
  auto& display = static_cast<Plexa::Display&>(*cursor);
  EXPECT_EQ(&display.GetBaseStyle(), dragStyle);
  EXPECT_FALSE(display.ClipEnabled().first);
  EXPECT_FALSE(display.ClipEnabled().second);
  GLX::Object& content = display.GetContent();
  ASSERT_TRUE(content.IsA<Plexa::LfoDisplay>());
  EXPECT_NE(&content, &View().GetLfoDisplay()) << "a copy, not the view's own curve";
  EXPECT_FALSE(content.ClipEnabled().first);
  // Replaces the content of the view's display. The image must still hold the same content object,
  // which it would not if both shared one display.
  View().GetDisplay().SetContent(*Plexa::LfoDisplay::Create(Plexa::LfoDisplay::kParameterSet));
  EXPECT_EQ(&display.GetContent(), &content) << "changing the view's display leaves the image";
}

TEST_F(LfoViewTest, AViewWithoutACurveGivesAnEmptyDragImage) {
  const Reference<ModulatorView> plain(new (Vantor::Heap{}) ModulatorView(*lfoSelection, *style));
  const Reference<GLX::Object> cursor = plain->CreateDragCursor();
  ASSERT_TRUE(cursor->IsA<Plexa::Display>());
  // GetContent returns a reference even here, so emptiness is tested by type and not by a null
  // pointer.
  EXPECT_FALSE(static_cast<Plexa::Display&>(*cursor).GetContent().IsA<Plexa::Display::Content>());
}

}  // namespace
}  // namespace Sampler::Testing
