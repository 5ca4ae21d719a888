/*
 * Checks the history pane against an instance on a standalone host. A registered callback answers
 * the requests for the engine class and the engine, and a test document in the instance's network
 * supplies a number whose edits become undo steps. The tests edit, undo or click, run Frame so
 * that the view's clock notices the change and the view refreshes, and then read back rows, labels
 * and selection. Row 0 is the newest step and the last row is Init, so the selected row's number
 * equals the number of steps undone.
 */
#include "instrument/ui/HistoryView.h"

#include "audio/network/tests/DocumentTesting.h"
#include "framework/core/Conversions.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/render/tests/RecordingRenderer.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/testing/host/StandaloneHost.h"
#include "instrument/app/Instance.h"
#include "instrument/engine/Callback.h"
#include "instrument/engine/Module.h"
#include "instrument/ui/Styles.h"
#include "shell/Vendor.h"
#include "shell/tests/ShellFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// The history pane of a framework instance on a standalone host: what it
// lists after edits made through the network's transactions, and how clicks
// on its rows and on "Clear" move the instance's history.

namespace Plexa::Testing {
namespace {

using Vantor::Reference;
namespace GLX = Vantor::GLX;

const Engine::Class kHistoryClass(0x4853u, L"Kerf", Vantor::Key32("HistoryKerf"), 1, 0x3000000, L"hk");

/// The product of these tests: its engine is a bare module of kHistoryClass.
Vantor::Array<unsigned char> Answer(Vantor::Key32 id, Vantor::ArrayViewOfType<const unsigned char> argument) {
  if (id == kEngineClassRequest) return WriteAddress(&kHistoryClass);
  // Requests other than these two get an empty answer.
  if (id != kCreateEngineRequest) return {};
  // The argument carries the instance's address as bytes, so the cast relies on the sender having
  // written exactly that.
  auto& instance = *static_cast<Instance*>(ReadAddress(argument));
  return WriteAddress(new (Vantor::Heap{}) Engine::Module(instance.GetNetwork(), kHistoryClass));
}

class HistoryInstance final : public Instance {
 public:
  explicit HistoryInstance(Vantor::System::Instance& host) : Instance(host, kHistoryClass, ORV::kOrvane) {}
};

std::wstring Text(const Vantor::WString& text) { return std::wstring(text.GetData(), text.GetSize()); }

/// What one made row shows.
struct Row {
  std::wstring text;
  bool disabled;
  bool selected;
};

class HistoryViewTest : public ORV::Testing::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Registered before the instance is made, because its engine comes from this callback. The
    // former one is kept so that TearDown can put it back.
    mFormerTable = RegisterCallback(&Answer);
    mHost = std::make_unique<Vantor::Testing::StandaloneHost>(0, 2);
    instance = new (Vantor::Heap{}) HistoryInstance(mHost->Get());
    mHost->Attach(*instance);
    GLX::Core::Desktop::Aquire(ORV::global->GetResourcePool(), mRenderer);
    mLibrary = &GLX::AquireLibrary(ORV::global->GetResourcePool(), {});
    mStyles = &Styles::Aquire(kHistoryClass);
    document = &Nodal::Testing::Make<Nodal::Testing::Document>(Network());
    document->Attach(Network().GetRoot().GetAccess(document->Edit()));
    number = &document->AddNumber(Vantor::Key32("Number"));
    // Attaching the document and adding the number go through the network too; the reset lets each
    // test start from an empty history.
    Network().Reset();
  }
  void TearDown() override {
    // Takes things down from the outside in: the views use the styles and the instance, the
    // document lives in the instance's network, and the instance runs on the host. The callback is
    // restored only once the instance has been let go.
    views.clear();
    number = nullptr;
    document = nullptr;
    mStyles = nullptr;
    mLibrary = nullptr;
    instance = nullptr;
    mHost = nullptr;
    RegisterCallback(mFormerTable);
    ShellTest::TearDown();
  }

  Nodal::Network& Network() const { return instance->GetNetwork(); }

  /// A new view, laid out tall enough for every row and brought up to date.
  HistoryView& OpenView() {
    views.emplace_back(new (Vantor::Heap{}) HistoryView(*instance));
    HistoryView& view = *views.back();
    view.SetSize({240, 600});
    Frame(view);
    return view;
  }
  /// One frame of the window: a clock tick, then the update pass and layout.
  static void Frame(HistoryView& view) {
    // The clock call is how a view learns of changes made elsewhere, so it has to come before the
    // refresh.
    view.OnClock(0.025f);
    GLX::Core::Object::Internal::Refresh(view);
    GLX::Core::Object::Internal::Refresh(view);
  }

  /// The rows the list made, by index.
  static std::map<unsigned int, Row> Rows(const HistoryView& view) {
    std::map<unsigned int, Row> rows;
    GLX::Vector& list = view.GetList();
    for (GLX::Core::Object* child = list.GetLast(); child; child = child->GetPrevious()) {
      auto& item = static_cast<GLX::Object&>(*child);
      const unsigned int index = list.OnGetIndex(item);
      // The list reports this value for a child that is not one of its rows.
      if (index == 0xFFFFFFFFu) continue;
      // Whether a row is disabled is read from its style, compared by address, while its selection
      // is asked of the list.
      rows[index] = {Text(GLX::GetText(item, Vantor::Key32())),
                     &item.GetBaseStyle() == &styles->Get(StyleID::kBrowserItemDisabled), list.OnIsSelected(index)};
    }
    return rows;
  }
  static std::wstring Count(const HistoryView& view) { return Text(GLX::GetText(view.GetCountLabel(), {})); }
  static std::wstring Size(const HistoryView& view) { return Text(GLX::GetText(view.GetSizeLabel(), {})); }
  static std::vector<unsigned int> Selected(const HistoryView& view) {
    GLX::AbstractList::Selection selection;
    view.GetList().OnGetSelection(selection);
    std::vector<unsigned int> rows;
    for (const auto& entry : selection) rows.push_back(entry.key);
    return rows;
  }

  /// Three recorded edits: "One", "Two", "Three".
  void ThreeEdits() {
    // Each value equals the number of its step, so number->value_ tells how many steps are in
    // force: 2 after one undo, 0 after undoing all three.
    number->Set(1, L"One");
    number->Set(2, L"Two");
    number->Set(3, L"Three");
    ASSERT_EQ(Network().GetNumItem(), 3u);
  }
  /// A click on row: the list's selection request, as a press makes it.
  static void Click(HistoryView& view, unsigned int row) {
    // Goes straight to the list, so no row position or mouse event is involved.
    view.GetList().Select(row);
    Frame(view);
  }

  std::unique_ptr<Vantor::Testing::StandaloneHost> mHost;
  CallbackTable mFormerTable = nullptr;
  Reference<HistoryInstance, false> instance;
  GLX::Testing::RecordingRenderer mRenderer;
  Reference<GLX::Library, false> mLibrary;
  Reference<Styles, false> mStyles;
  Reference<Nodal::Testing::Document, false> document;
  // A plain pointer to an object made by the document, cleared before the document is released.
  Nodal::Testing::Number* number = nullptr;
  std::vector<Reference<HistoryView, false>> views;
};

TEST_F(HistoryViewTest, AnEmptyHistoryShowsOneSelectedInitRow) {
  const HistoryView& view = OpenView();
  EXPECT_EQ(Count(view), L"0 items");
  EXPECT_EQ(Size(view), L"0.00 mb");
  // The list has one row more than the history has steps: 0 + 1 here, and 3 + 1 = 4 after three
  // edits.
  EXPECT_EQ(view.GetList().GetNumItem(), 1u);
  const auto rows = Rows(view);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows.at(0).text, L"Init");
  EXPECT_TRUE(rows.at(0).selected);
  EXPECT_FALSE(rows.at(0).disabled);
}

TEST_F(HistoryViewTest, RowsRunFromTheNewestStepToInitAndUndoneStepsAreDisabled) {
  HistoryView& view = OpenView();
  ThreeEdits();
  instance->Undo();
  Frame(view);
  // An undone step stays in the history and can be redone, so the count is still 3 after the undo.
  EXPECT_EQ(Count(view), L"3 items");
  EXPECT_EQ(view.GetList().GetNumItem(), 4u);
  EXPECT_EQ(Selected(view), std::vector<unsigned int>{1});
  const auto rows = Rows(view);
  ASSERT_EQ(rows.size(), 4u);
  // With one of three steps undone, row 0 (Three) is disabled and row 1 (Two), the step now in
  // force, is selected.
  const Row expected[] = {
      {L"Three", true, false}, {L"Two", false, true}, {L"One", false, false}, {L"Init", false, false}};
  for (unsigned int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(rows.at(row).text, expected[row].text);
    EXPECT_EQ(rows.at(row).disabled, expected[row].disabled);
    EXPECT_EQ(rows.at(row).selected, expected[row].selected);
  }
}

TEST_F(HistoryViewTest, ClickingInitUndoesEveryStepAndTheNewestRowRedoesThemAll) {
  HistoryView& view = OpenView();
  ThreeEdits();
  Frame(view);
  // Row 3 is Init, so all three steps are undone and the number is back at 0.
  Click(view, 3);
  EXPECT_EQ(Network().GetOffset(), 3u);
  EXPECT_EQ(number->value_, 0);
  EXPECT_EQ(Selected(view), std::vector<unsigned int>{3});
  for (unsigned int row = 0; row < 3; ++row) EXPECT_TRUE(Rows(view).at(row).disabled) << row;
  Click(view, 0);
  EXPECT_EQ(Network().GetOffset(), 0u);
  EXPECT_EQ(number->value_, 3);
  EXPECT_EQ(Selected(view), std::vector<unsigned int>{0});
  // From the newest state, row 2 undoes Three and Two and leaves One, so the value is 1.
  Click(view, 2);
  EXPECT_EQ(number->value_, 1) << "two steps back from the newest";
}

TEST_F(HistoryViewTest, ClickingTheSelectedRowChangesNothing) {
  HistoryView& view = OpenView();
  ThreeEdits();
  instance->Undo();
  Frame(view);
  // Offset and value would look the same after an undo followed by a redo; the change count tells
  // that apart from doing nothing.
  const unsigned int changes = Network().GetChangeCount();
  Click(view, 1);
  EXPECT_EQ(Network().GetOffset(), 1u);
  EXPECT_EQ(Network().GetNumItem(), 3u);
  EXPECT_EQ(number->value_, 2);
  EXPECT_EQ(Network().GetChangeCount(), changes) << "no step was replayed";
  EXPECT_EQ(Selected(view), std::vector<unsigned int>{1});
}

TEST_F(HistoryViewTest, ClearEmptiesTheHistoryAndEveryViewOfTheNetworkUpdates) {
  HistoryView& view = OpenView();
  HistoryView& other = OpenView();
  ThreeEdits();
  Frame(view);
  // Both views show three items before the clearing, and Clear is called on only one, so the other
  // can reach zero only by noticing the change itself.
  Frame(other);
  ASSERT_EQ(Count(other), L"3 items");
  view.Clear();
  Frame(view);
  EXPECT_EQ(Network().GetNumItem(), 0u);
  EXPECT_EQ(Count(view), L"0 items");
  EXPECT_EQ(Size(view), L"0.00 mb");
  const auto rows = Rows(view);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows.at(0).text, L"Init");
  EXPECT_TRUE(rows.at(0).selected);
  Frame(other);
  EXPECT_EQ(Count(other), L"0 items") << "the other view's clock saw the change";
}

TEST_F(HistoryViewTest, TheClearButtonsPressClears) {
  HistoryView& view = OpenView();
  ThreeEdits();
  GLX::Event press(GLX::MsgID::kMouseDown);
  // No Frame follows: the history must be empty as soon as the press has been handled, without
  // waiting for a release.
  view.GetClearButton().Emit(press);
  EXPECT_EQ(Network().GetNumItem(), 0u);
}

TEST_F(HistoryViewTest, KeysPressedAnywhereInTheViewReachTheList) {
  HistoryView& view = OpenView();
  GLX::ViewPort& port = GLX::GetContainingViewPort(view.GetList());
  ASSERT_EQ(&port.GetContent(), &view.GetList());
  int heard = 0;
  // The handler sits on the view port around the list, which is where the view is expected to pass
  // its keys on.
  GLX::SetEventHandlerVoid(port, GLX::MsgID::kKeyDown, [&heard] { ++heard; });
  GLX::Event key(GLX::MsgID::kKeyDown);
  // Emit returns the object that took the event. The label is reached through a const getter,
  // hence the cast.
  EXPECT_EQ(&const_cast<GLX::Object&>(view.GetCountLabel()).Emit(key), &view) << "taken for the list";
  EXPECT_EQ(heard, 1);
}

TEST_F(HistoryViewTest, TheSizeIsShownInMegabytesWithTwoDecimals) {
  const struct {
    unsigned int bytes;
    const wchar_t* text;
  } cases[] = {{1572864, L"1.50 mb"}, {5000, L"0.00 mb"}, {1048576 * 3 - 5242, L"3.00 mb"}, {1042000, L"0.99 mb"}};
  HistoryView& view = OpenView();
  for (const auto& test : cases) {
    // Drops the item of the previous case, so that the size and the count belong to one item
    // alone.
    Network().Reset();
    Network().Append(Vantor::Array<unsigned char>(test.bytes));
    ASSERT_EQ(Network().GetByteSize(), test.bytes);
    view.Update();
    Frame(view);
    EXPECT_EQ(Size(view), test.text) << test.bytes;
    EXPECT_EQ(Count(view), L"1 item");
  }
}

}  // namespace
}  // namespace Plexa::Testing
