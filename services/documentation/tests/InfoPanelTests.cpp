/*
 * Drives the info panel of a documentation view and compares what it shows with text, history
 * entries and, in the picture tests, pixels. InfoSheet builds the Info text of the fixture
 * records, SetUp opens a database with them and lays a view out under a root object, and Show or
 * Select brings a record into the panel. Title and Body then walk the panel's objects and turn
 * them into strings, while Link and Press follow links and the Back and Forward buttons. Layout
 * happens in Frame only, so a test runs it before it checks button states or draws. The picture
 * tests add a renderer that has to exist before the base SetUp and until after the base TearDown.
 */
#include "services/documentation/tests/DocumentationTesting.h"
#include "services/documentation/tests/TestBindings.h"

#include "framework/core/file/Library.h"
#include "framework/core/file/PropertySheetFormat.h"
#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/StyleSheet.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/Renderer.h"
#include "framework/gui/widgets/AbstractList.h"
#include "framework/ide/client/Client.h"
#include "framework/script/Library.h"
#include "framework/testing/picture/PictureRenderer.h"
#include "services/documentation/DocumentationWriter.h"
#include "services/documentation/InfoPanel.h"
#include "services/quarry/DatabaseViewImpl.h"

#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// The info panel of a documentation view over records on the record store's
// server, its objects read back as text: a section as "# Heading", a row as
// its objects' texts in order, links in brackets.

namespace Creator::Testing {
namespace {

namespace GLX = Vantor::GLX;
using Vantor::Data::Dynamic;
using Sheet = Vantor::File::PropertySheet::Format;
using InfoPanel = Documentation::InfoPanel;

/// A record's Info as the documentation writer builds it, written as text.
class InfoSheet {
 public:
  // The key map is made inside mRoot before anything is added, because each setter registers its
  // entry's name there; the names appear in the written text through it.
  InfoSheet() : mKeyMap(&Sheet::InitaliseKeyMap(mRoot)) {}

  Dynamic& Root() { return mRoot; }
  void Text(Dynamic& node, const char* name, const char* text) {
    // Held in a local variable first, because SetAttribute is given an object and not the bare
    // characters.
    Vantor::CString value{Vantor::CStringView(text)};
    Sheet::SetAttribute(*mKeyMap, node, Vantor::CStringView(name), value);
  }
  void Symbol(Dynamic& node, const char* name, std::uint64_t symbol) {
    Vantor::Array<unsigned char> bytes(Bytes(symbol));
    Sheet::SetBinary(*mKeyMap, node, Vantor::CStringView(name), bytes);
  }
  void Bytes(Dynamic& node, const char* name, Vantor::Array<unsigned char>& bytes) {
    Sheet::SetBinary(*mKeyMap, node, Vantor::CStringView(name), bytes);
  }
  Dynamic& Child(Dynamic& node, const char* name) {
    return Sheet::AddChild2(*mKeyMap, node, Vantor::CStringView(name), *new (Vantor::Heap{}) Dynamic());
  }
  /// A new node at the end of node's list name.
  Dynamic& Append(Dynamic& node, const char* name) {
    Vantor::Reference<Dynamic> child(new (Vantor::Heap{}) Dynamic());
    // The list holds a reference of its own, so the node stays alive when child goes out of scope.
    // The nodes are allocated one by one, so a returned node also stays where it is when the list
    // grows.
    List<Vantor::Array<Vantor::Reference<Dynamic>>>(node, name).Append(child);
    return *child;
  }
  /// symbol at the end of node's list of symbols name.
  void AppendSymbol(Dynamic& node, const char* name, const Vantor::Array<unsigned char>& bytes) {
    List<Vantor::Array<Vantor::Array<unsigned char>>>(node, name).Append(bytes);
  }
  std::string Written() {
    Vantor::Array<unsigned char> bytes;
    Vantor::File::PropertySheet::kStandardFormat.OnPack(mRoot, bytes);
    return std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
  }

  static Vantor::Array<unsigned char> Bytes(std::uint64_t symbol) {
    // Copies the eight bytes in the machine's own order, without any conversion.
    return Vantor::Array<unsigned char>(
        Vantor::ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(&symbol), sizeof symbol));
  }

 private:
  template <class T>
  T& List(Dynamic& node, const char* name) {
    using Setter = Vantor::Data::Detail::Setter<T>;
    const Vantor::Key32 key = Sheet::RegisterKey(*mKeyMap, Vantor::CStringView(name));
    // The first Append to a name creates the empty list and later ones find it. It is looked up
    // again below to return the stored list itself, since appending to a copy would be lost.
    if (!Setter::Find(node, Setter::AddressOf(key))) Setter::Set(node, key, T());
    return Setter::Find(node, Setter::AddressOf(key))->GetValue();
  }

  // Declared before mKeyMap because members are initialised in this order and the key map is made
  // within mRoot.
  Dynamic mRoot;
  Dynamic* mKeyMap;
};

// A symbol has the key of the item's name in its upper 32 bits and the key of its full namespace
// in the lower 32. For a method that namespace is its class, here "GLX::Object".
const std::uint64_t kMethod = static_cast<std::uint64_t>(Key("Draw")) << 32 | Key("GLX::Object");
// No fixture record has this symbol, so the panel has a link to show whose target it cannot name.
const std::uint64_t kUnknownMethod = static_cast<std::uint64_t>(Key("Hide")) << 32 | Key("GLX::Object");

/// A function of two overloads, one returning int and taking an int and a float, one taking nothing.
std::string MaxInfo() {
  InfoSheet sheet;
  sheet.Text(sheet.Root(), "type", "function");
  Dynamic& first = sheet.Append(sheet.Root(), "signatures");
  sheet.Symbol(sheet.Child(first, "rtn"), "type", Symbol("Core", "int"));
  Dynamic& p1 = sheet.Append(first, "args");
  sheet.Symbol(p1, "type", Symbol("Core", "int"));
  sheet.Text(p1, "label", "p1");
  Dynamic& p2 = sheet.Append(first, "args");
  sheet.Symbol(p2, "type", Symbol("Core", "float"));
  sheet.Text(p2, "label", "p2");
  // The second overload is an empty node, with neither "rtn" nor "args"; the panel shows it as
  // "max()".
  sheet.Append(sheet.Root(), "signatures");
  return sheet.Written();
}

/// Longer than the panel is wide: it wraps.
constexpr const char* kObjectDescription =
    "An object of a window: it takes a style, holds child objects in a flow and answers the messages sent to it.";

/// An object type with a description, a base, two constructors, a known and
/// an unknown method and members: named, unnamed, and of a type the filter hides.
std::string ObjectInfo() {
  InfoSheet sheet;
  Dynamic& root = sheet.Root();
  sheet.Text(root, "type", "type");
  sheet.Text(root, "subtype", "object");
  sheet.Text(root, "description", kObjectDescription);
  sheet.Symbol(root, "inherits", Symbol("GLX", "Base"));
  Dynamic& withInt = sheet.Append(root, "constructors");
  Dynamic& argument = sheet.Append(withInt, "args");
  sheet.Symbol(argument, "type", Symbol("Core", "int"));
  sheet.Text(argument, "label", "p1");
  // A constructor node without "args" stands for the one without arguments and reads "Object()".
  sheet.Append(root, "constructors");
  sheet.AppendSymbol(root, "methods", InfoSheet::Bytes(kMethod));
  sheet.AppendSymbol(root, "methods", InfoSheet::Bytes(kUnknownMethod));
  Dynamic& x = sheet.Append(root, "members");
  sheet.Symbol(x, "type", Symbol("Core", "float"));
  sheet.Text(x, "name", "x");
  // This member has a type and no name, so the panel puts {noinfo} where the name would be.
  sheet.Symbol(sheet.Append(root, "members"), "type", Symbol("Core", "float"));
  Dynamic& hidden = sheet.Append(root, "members");
  // The record of opEqual has index flag 0. The link still gets its name, but the filter keeps the
  // row out of the results.
  sheet.Symbol(hidden, "type", Symbol("Core", "opEqual"));
  sheet.Text(hidden, "name", "hidden");
  Dynamic& cut = sheet.Append(root, "members");
  const std::uint64_t full = Symbol("Core", "int");
  // Only the first four of the eight bytes are taken, so the entry exists and yet is no symbol.
  Vantor::Array<unsigned char> half(
      Vantor::ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(&full), 4));
  sheet.Bytes(cut, "type", half);
  sheet.Text(cut, "name", "cut");
  return sheet.Written();
}

/// A value type whose only member is a float.
std::string BaseInfo() {
  InfoSheet sheet;
  sheet.Text(sheet.Root(), "type", "type");
  sheet.Text(sheet.Root(), "subtype", "value");
  Dynamic& y = sheet.Append(sheet.Root(), "members");
  sheet.Symbol(y, "type", Symbol("Core", "float"));
  sheet.Text(y, "name", "y");
  return sheet.Written();
}

std::string DefineInfo() {
  InfoSheet sheet;
  sheet.Text(sheet.Root(), "type", "define");
  // The name "type" is used twice, once for the text "define" and once for the symbol of the
  // define's own type. One is set as text and the other as binary.
  sheet.Symbol(sheet.Root(), "type", Symbol("Core", "int"));
  return sheet.Written();
}

// The numbers matter to the tests: 1 lets a record through the view's filter and 0 hides it. Draw
// alone is given a symbol, the one that ObjectInfo lists among its methods, so the panel can
// resolve that link. Broken has an Info text that is no sheet, and int has none.
std::vector<Fixture> Records() {
  return {
      {"Core", "", "max", 1, "function", {}, 0, MaxInfo()},
      {"GLX", "", "Object", 1, "type", {}, 0, ObjectInfo()},
      {"GLX", "", "Base", 1, "type", {}, 0, BaseInfo()},
      {"Core", "", "int", 1, "type", {}, 0, ""},
      {"Core", "", "float", 1, "type", {}, 0, ""},
      {"GLX", "Object", "Draw", 1, "function", {}, kMethod, ""},
      {"GLX", "", "kLeft", 1, "define", {}, 0, DefineInfo()},
      {"Core", "", "opEqual", 0, "function", {}, 0, MaxInfo()},
      {"GLX", "", "Broken", 1, "type", {}, 0, "}}} members ;;; [ not a sheet"},
  };
}

/// A float as python's "%g" writes it.
std::string G(float value) {
  char text[32];
  // 32 characters are ample, since "%g" keeps six significant digits and even "-1.17549e-38" takes
  // only twelve. Python's "%g" gives the same text for the same float, which the history test
  // relies on.
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

class InfoPanelTest : public DocumentationViewTest {
 protected:
  void SetUp() override {
    DocumentationViewTest::SetUp();
    // Neither a fatal failure nor a skip in the base SetUp leaves this function, so both are asked
    // for before the database is opened.
    if (HasFatalFailure() || IsSkipped()) return;
    Open(Records());
    // Styled by the console's sheet and laid out at a size, so that the body has a range to scroll.
    mSheet = GLX::Detail::RetrieveStyleSheet(*mPool, Vantor::WStringView(L"documentation-styles.txt"), 1.0f,
                                             *Vantor::Detail::NullInstance<Vantor::IDE::Client>::instance)
                 .Get();
    MakeView();
  }

  /// The view of the database under a new root, laid out.
  void MakeView() {
    // A test calls this a second time once new records have arrived, so the former view is
    // detached before it is replaced.
    if (mView.Get()) mView->Detach();
    mView = Quarry::DatabaseView::Create(*mDatabase).Get();
    // The view takes its style from the same sheet that InfoStyle searches. Body compares styles
    // by address and depends on that.
    mView->SetStyle(
        mSheet->QueryChildByID(Vantor::Key32("Panel"), *Vantor::Detail::NullInstance<GLX::Style>::instance));
    mView->SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
    mTree = new (Vantor::Heap{}) GLX::Object();
    mTree->SetAxis(true, false, false, false);
    mView->SetParent(*mTree);
    // The panel exists only once the view has been laid out, so a frame has to run before Panel is
    // called.
    Frame();
  }

  /// The update and refresh passes over the tree at the test's size, three times so that it settles.
  void Frame() {
    // Held for the whole loop, as Draw holds one while it paints the same tree.
    const Vantor::GLX::Core::Context access;
    for (int pass = 0; pass < 3; ++pass) {
      mTree->SetRect({0, 0, kWidth, kHeight});
      Vantor::GLX::Core::Object::Internal::Visit(*mTree);
    }
  }
  void TearDown() override {
    // TearDown also runs after a SetUp that stopped or skipped early, and then there is no view to
    // detach.
    if (mView.Get()) mView->Detach();
    mView = nullptr;
    mSheet = nullptr;
    DocumentationViewTest::TearDown();
  }

  InfoPanel& Panel() const {
    // Looked up at each call, because a new layout may build another panel. Tests that keep a
    // reference compare it with this result to show that the panel is still the same one.
    Vantor::GLX::Core::Object* first = mView->GetClientArea(Quarry::DatabaseView::kInfoBar).GetFirst();
    EXPECT_TRUE(first && first->IsA<InfoPanel>());
    return static_cast<InfoPanel&>(*first);
  }

  /// The record shown: the symbol's full name and, after " | ", the kind.
  std::string Title() const {
    const GLX::Object& title = Panel().GetTitle();
    // The title object carries two texts, the name under the empty key and the kind under "type".
    return Narrow(GLX::GetText(title, Vantor::Key32()).GetView()) + " | " +
           Narrow(GLX::GetText(title, Vantor::Key32("type")).GetView());
  }

  static std::string TextOf(Vantor::GLX::Core::Object& object) {
    const std::string text = Narrow(GLX::GetText(static_cast<GLX::Object&>(object), Vantor::Key32()).GetView());
    // Links are buttons, so the brackets in the expected lines mark what can be pressed.
    return object.IsA<GLX::Button>() ? "[" + text + "]" : text;
  }

  GLX::Style& InfoStyle(const char* name) const {
    // Each step falls back to the null style, so a missing name yields that style and not a null
    // pointer.
    GLX::Style& null = *Vantor::Detail::NullInstance<GLX::Style>::instance;
    return mSheet->QueryChildByID(Vantor::Key32("Panel"), null)
        .QueryChildByID(Vantor::Key32("Info"), null)
        .QueryChildByID(Vantor::Key32(Vantor::CStringView(name)), null);
  }

  /// The body: "> description" when there is one, "# Heading" per section, then a line per row.
  std::vector<std::string> Body() const {
    std::vector<std::string> lines;
    // Children are walked from the last to the first throughout, which is the order in which they
    // read on screen, for sections, rows and items alike.
    for (Vantor::GLX::Core::Object* section = Panel().GetContent().GetLast(); section;
         section = section->GetPrevious()) {
      // A description lies among the sections and has no rows. It is told apart by its base style
      // being the very object of the sheet.
      if (&static_cast<GLX::Object&>(*section).GetBaseStyle() == &InfoStyle("Description")) {
        lines.push_back("> " + TextOf(*section));
        continue;
      }
      lines.push_back("# " + TextOf(*section));
      for (Vantor::GLX::Core::Object* row = section->GetLast(); row; row = row->GetPrevious()) {
        std::string line;
        // The texts are joined without separators, so the spaces and commas in the expected lines
        // come from the panel's own items.
        for (Vantor::GLX::Core::Object* item = row->GetLast(); item; item = item->GetPrevious()) line += TextOf(*item);
        lines.push_back(line);
      }
    }
    return lines;
  }

  /// The link of the body whose text is text; the null object without one.
  GLX::Object& Link(const std::string& text) const {
    for (Vantor::GLX::Core::Object* section = Panel().GetContent().GetLast(); section; section = section->GetPrevious())
      for (Vantor::GLX::Core::Object* row = section->GetLast(); row; row = row->GetPrevious())
        for (Vantor::GLX::Core::Object* item = row->GetLast(); item; item = item->GetPrevious())
          if (item->IsA<GLX::Button>() && TextOf(*item) == "[" + text + "]") return static_cast<GLX::Object&>(*item);
    ADD_FAILURE() << "no link " << text;
    // The failure is recorded above, and the null object keeps a following Press from working on a
    // null pointer.
    return *Vantor::Detail::NullInstance<GLX::Object>::instance;
  }

  static void Press(GLX::Object& object) {
    // The mouse-down message alone makes a link or a button act; the tests send no release.
    GLX::Event press(GLX::MsgID::kMouseDown);
    object.Emit(press);
  }

  GLX::Vector& List() const { return static_cast<Quarry::DatabaseViewImpl&>(*mView).GetResultsPane().GetList(); }

  /// The position of symbol's result in the view's list; the result count without one.
  unsigned int PositionOf(std::uint64_t symbol) const {
    const std::uint32_t uid = UniqueIDOf(symbol);
    const ORV::Database::Table::Results& results = *mView->GetQuery().GetResults();
    const ORV::Database::Column& column = *Quarry::Database::GetColumnByID(GetTable(), Quarry::kUniqueIDColumn);
    // The results hold row numbers of the table in display order. The position counted here is the
    // index within the results, which is what the list's select request takes, and not the row
    // number.
    unsigned int position = 0;
    for (; position < results.GetIndices().GetSize(); ++position) {
      const Row row(GetTable(), results.GetIndices()[position]);
      std::uint32_t id = 0;
      std::memcpy(&id, row.GetField(column), sizeof id);
      if (id == uid) break;
    }
    return position;
  }

  /// Selects the result of symbol in the view's list, then runs a frame.
  void Select(std::uint64_t symbol) {
    const unsigned int position = PositionOf(symbol);
    // The number of results stands for "not found", as with an end iterator, and must not be sent
    // as an index.
    if (position == mView->GetQuery().GetResults()->GetIndices().GetSize()) {
      ADD_FAILURE() << "no result of that symbol";
      return;
    }
    // Goes through the list as a user's choice would, whereas Show calls the panel directly and
    // also reaches records that the filter hides.
    GLX::Event request(GLX::MsgID::kListSelect);
    Vantor::Data::Detail::Setter<unsigned int>::Set(request, GLX::Property::kIndex, position);
    Vantor::Data::Detail::Setter<bool>::Set(request, GLX::Property::kState, true);
    List().Emit(request);
    Frame();
  }

  void Show(std::uint64_t symbol) { Panel().ShowInfo(UniqueIDOf(symbol), true); }

  std::pair<float, float> Range() const {
    const GLX::Size& range = Panel().GetBody().GetView().GetViewRange();
    return {range.width, range.height};
  }
  void SetRange(float first, float second) const { Panel().GetBody().GetView().SetViewRange({first, second}); }

  static constexpr int kWidth = 640, kHeight = 480;
  Vantor::Reference<GLX::StyleSheet, false> mSheet;
  Vantor::Reference<Quarry::DatabaseView, false> mView;
};

TEST_F(InfoPanelTest, AFunctionListsItsOverloadsAsLinksAndWords) {
  Show(Symbol("Core", "max"));
  EXPECT_EQ(Title(), "max | function");
  // The first overload has a result and two arguments and the second has neither. The words max,
  // p1 and p2 stand outside the brackets because they are plain text.
  EXPECT_EQ(Body(), (std::vector<std::string>{"# Signatures", "[int] max([int] p1, [float] p2)", "max()"}))
      << "the writer's labels name the arguments";
}

TEST_F(InfoPanelTest, AFunctionTheWriterDocumentedShowsItsSignatureWithItsLabels) {
  const Vantor::Reference<Vantor::VM::Library, false> scripts(&Vantor::VM::AquireLibrary());
  // Made after the script library is acquired and, as the later local, released before it.
  const Vantor::Reference<Vantor::VM::TBindings> environment = MakeTestBindings();
  const unsigned int before = GetTable().GetRecordCount();
  UpdateDocumentation(*environment, Vantor::CStringView("browser"), *mDatabase);
  unsigned int added = 0;
  Sheet::ForEach(DocumentationWriter::Aquire(*mDatabase).GetDocument(), Vantor::RunTimeTypeIndex<Dynamic>::value,
                 [&added](Vantor::Key32 key, Vantor::Object&) { added += key != Vantor::File::PropertySheet::kKeyMapKey; });
  ASSERT_GT(added, 0u);
  ASSERT_TRUE(TickUntil([this, before, added] { return GetTable().GetRecordCount() == before + added; }));
  ASSERT_TRUE(Synchronised());
  // The first view was laid out before these records came, so a new one is made over the complete
  // table.
  MakeView();
  Show(Symbol("Core", "Blend"));
  EXPECT_EQ(Title(), "Blend | function");
  EXPECT_EQ(Body(), (std::vector<std::string>{"# Signatures", "[Float32] Blend([Int32] p1, [Float32] p2)"}));
  Show(Symbol("Core", "Handle"));
  EXPECT_EQ(Title(), "Handle | object");
  // The heading appears although no row follows, because the record has a constructor list that is
  // empty.
  EXPECT_EQ(Body(), (std::vector<std::string>{"# Inherits", "[Object]", "# Constructors"}))
      << "not default-constructible: its zero-argument constructor is left out";
  Show(Symbol("Core", "Point"));
  EXPECT_EQ(Body(), (std::vector<std::string>{"# Members", "[Float32] x", "[Int32] {noinfo}"}));
  // Named and described at their registration: the names read in place of the labels.
  Show(Symbol("Core", "Fade"));
  std::vector<std::string> fade = Body();
  ASSERT_EQ(fade.size(), 4u);
  EXPECT_NE(fade[0].find("The level after frames of fading."), std::string::npos) << fade[0];
  EXPECT_NE(fade[0].find("Silence at once."), std::string::npos) << fade[0];
  EXPECT_EQ(fade[1], "# Signatures");
  // Sorts from the third line on, leaving the description and the heading in place, since the
  // order of the overloads is not fixed. The shorter signature comes first because ")" sorts
  // before ",".
  std::sort(fade.begin() + 2, fade.end());
  EXPECT_EQ(fade[2], "[Float32] Fade([Float32] level)");
  EXPECT_EQ(fade[3], "[Float32] Fade([Float32] level, [Int32] frames)");
}

TEST_F(InfoPanelTest, ATypeShowsItsBaseConstructorsShortMethodsAndMembers) {
  Show(Symbol("GLX", "Object"));
  EXPECT_EQ(Title(), "GLX::Object | object") << "the subtype wins over the Type label";
  // "[Draw ]" is the method's short name with a space after it, inside the link. The unknown
  // method therefore reads "[{noinfo} ]" and differs from "[{noinfo}]", the link of the cut type.
  EXPECT_EQ(Body(), (std::vector<std::string>{std::string("> ") + kObjectDescription, "# Inherits", "[GLX::Base]",
                                              "# Constructors", "Object([int] p1)", "Object()", "# Methods", "[Draw ]",
                                              "[{noinfo} ]", "# Members", "[float] x", "[float] {noinfo}",
                                              "[opEqual] hidden", "[{noinfo}] cut"}))
      << "a type of fewer than 8 bytes is no symbol";
}

TEST_F(InfoPanelTest, ADefineOrAnInfoThatDoesNotParseShowsTheTitleOnly) {
  const struct {
    std::uint64_t symbol;
    const char* title;
  } cases[] = {
      {Symbol("GLX", "kLeft"), "GLX::kLeft | define"},
      {Symbol("GLX", "Broken"), "GLX::Broken | type"},
      {Symbol("Core", "int"), "int | type"},  // no Info at all
  };
  for (const auto& each : cases) {
    Show(each.symbol);
    EXPECT_EQ(Title(), each.title);
    EXPECT_EQ(Body(), std::vector<std::string>()) << each.title;
  }
}

TEST_F(InfoPanelTest, BackAndForwardReturnToEachRecordWithTheBodysViewRange) {
  InfoPanel& panel = Panel();
  Frame();
  EXPECT_TRUE(panel.GetBack().CheckState(GLX::kDisabled));
  EXPECT_TRUE(panel.GetForward().CheckState(GLX::kDisabled));
  // The range that the layout gave the body. The first history step stores it, and it is compared
  // at the end of the test.
  const std::pair<float, float> selected = Range();
  EXPECT_GT(selected.second, 0) << "the layout gives the body its range";
  Select(Symbol("GLX", "Object"));
  ASSERT_EQ(&Panel(), &panel) << "a selection builds no new layout";
  EXPECT_EQ(Title(), "GLX::Object | object");
  EXPECT_FALSE(panel.GetBack().CheckState(GLX::kDisabled));
  EXPECT_TRUE(panel.GetForward().CheckState(GLX::kDisabled));

  // Chosen values, so that each later step can be traced to the record that was left with them:
  // 10,20 belongs to Object and 30,40 to Base.
  SetRange(10, 20);
  Press(Link("GLX::Base"));
  EXPECT_EQ(Title(), "GLX::Base | value");
  SetRange(30, 40);
  Press(Link("float"));
  EXPECT_EQ(Title(), "float | type");
  // The steps are 0 to Object, Object to Base and Base to float. Each holds the range of the
  // record that was left.
  EXPECT_EQ(panel.GetHistory().GetNumItem(), 3u);

  Press(panel.GetBack());
  EXPECT_EQ(Title(), "GLX::Base | value");
  // Undoes Base to float, so Base comes back with the range it had when the link was pressed.
  EXPECT_EQ(Range(), std::make_pair(30.0f, 40.0f));
  Press(panel.GetBack());
  EXPECT_EQ(Title(), "GLX::Object | object") << "the selected result";
  EXPECT_EQ(Range(), std::make_pair(10.0f, 20.0f)) << "with the range it had";
  Press(panel.GetForward());
  EXPECT_EQ(Title(), "GLX::Base | value") << "the first link's record";
  // A step holds one range only. Forward repeats Object to Base and applies that step's 10,20, not
  // the 30,40 that Base had later.
  EXPECT_EQ(Range(), std::make_pair(10.0f, 20.0f)) << "at the same stored range";
  Frame();
  EXPECT_FALSE(panel.GetBack().CheckState(GLX::kDisabled));
  EXPECT_FALSE(panel.GetForward().CheckState(GLX::kDisabled));

  Press(panel.GetBack());
  // Object is shown again, and its one-argument constructor holds the link to int. The new step
  // replaces the two that had been undone.
  Press(Link("int"));
  EXPECT_EQ(Title(), "int | type");
  EXPECT_FALSE(panel.GetHistory().CanRedo()) << "a new step drops the steps Forward could redo";
  EXPECT_EQ(panel.GetHistory().GetNumItem(), 2u) << "Object to Base and Base to float went";
  panel.ShowInfo(panel.GetCurrent(), true);
  EXPECT_EQ(panel.GetHistory().GetNumItem(), 2u) << "showing the shown record records nothing";
  Frame();
  EXPECT_TRUE(panel.GetForward().CheckState(GLX::kDisabled));

  // Each entry as python3's struct reads it: ids before and after, the range before.
  std::string bytes;
  // The oldest and newest items are the ends of the list and hold no step, so the walk starts one
  // after the former and stops at the latter.
  for (const Vantor::Data::History::Item* item = Vantor::Data::History::GetNewer(*panel.GetHistory().GetOldest());
       item != panel.GetHistory().GetNewest(); item = Vantor::Data::History::GetNewer(*item))
    bytes.append(reinterpret_cast<const char*>(item->GetBytes().GetData()), item->GetBytes().GetSize());
  const std::string path = mRoot + "/history.bin";
  std::ofstream(path, std::ios::binary) << bytes;
  const std::string unpacked = Quarry::Testing::Printed(
      "python3 -c \"import struct,sys; d=open(sys.argv[1],'rb').read(); "
      "print(' '.join('%d,%d,%g,%g' % struct.unpack('<IIff', d[i:i+16]) for i in range(0, len(d), 16)))\" " +
      path);
  const auto id = [this](const char* space, const char* name) {
    return std::to_string(UniqueIDOf(Symbol(space, name)));
  };
  // The second step carries 10,20 because Back had just restored that range for Object before the
  // link to int was pressed.
  EXPECT_EQ(unpacked, "0," + id("GLX", "Object") + "," + G(selected.first) + "," + G(selected.second) + " " +
                          id("GLX", "Object") + "," + id("Core", "int") + ",10,20\n");
}

TEST_F(InfoPanelTest, TheFirstRecordThenBackShowsTheEmptyRecord) {
  InfoPanel& panel = Panel();
  panel.ShowInfo(0, true);
  EXPECT_EQ(panel.GetHistory().GetNumItem(), 0u) << "id 0 is shown at the start";
  Show(Symbol("Core", "max"));
  ASSERT_EQ(panel.GetHistory().GetNumItem(), 1u);
  Press(panel.GetBack());
  EXPECT_EQ(panel.GetCurrent(), 0u);
  // Record 0 has neither a name nor a kind, so the title is the placeholder, the separator and
  // nothing after it.
  EXPECT_EQ(Title(), "{noinfo} | ");
  EXPECT_EQ(Body(), std::vector<std::string>());
}

TEST_F(InfoPanelTest, ALinkToAHiddenRecordRecordsAStepAndAnUnknownOneDoesNothing) {
  InfoPanel& panel = Panel();
  Show(Symbol("GLX", "Object"));
  // The trailing space selects the unknown method's link; the next line presses the type that was
  // cut to four bytes.
  Press(Link("{noinfo} "));
  Press(Link("{noinfo}"));
  EXPECT_EQ(Title(), "GLX::Object | object");
  EXPECT_EQ(panel.GetHistory().GetNumItem(), 1u) << "a symbol the index lacks, or none, is no step";
  Press(Link("opEqual"));
  // The history counts the record by its id even though nothing of it can be shown.
  EXPECT_EQ(panel.GetHistory().GetNumItem(), 2u);
  EXPECT_EQ(panel.GetCurrent(), UniqueIDOf(Symbol("Core", "opEqual")));
  EXPECT_EQ(Title(), "{noinfo} | ") << "the filter hides its row";
  EXPECT_EQ(Body(), std::vector<std::string>());
}

// A synchronisation makes the database's extensions anew before the view
// lays out again; its list items and its panel read names from the one they
// were made with, whose index knew nothing of the new records.
TEST_F(InfoPanelTest, AViewMadeBeforeRecordsArriveNamesThemInItsListAndItsPanel) {
  InfoPanel& panel = Panel();
  // Taken before the item is added, so that StoredAfter can tell when the server has it.
  const std::size_t stored = Stored();
  Quarry::Database::Fields fields;
  fields.Insert(Quarry::kMetaData, Quarry::EncodeMetaData(*MetaDataOf({"GLX", "", "Late", 1, "function", {}, 0, MaxInfo()})));
  ASSERT_TRUE(mDatabase->AddItem(fields));
  ASSERT_TRUE(StoredAfter(stored));
  ASSERT_TRUE(TickUntil([this] { return GetTable().GetRecordCount() == Records().size() + 1; }));
  ASSERT_TRUE(Synchronised());
  // The panel must be the one from before the record came; a panel built anew would make the
  // checks below prove nothing.
  ASSERT_EQ(&Panel(), &panel) << "the view has not laid out again";

  Show(Symbol("GLX", "Late"));
  EXPECT_EQ(Title(), "GLX::Late | function");
  const unsigned int position = PositionOf(Symbol("GLX", "Late"));
  ASSERT_LT(position, mView->GetQuery().GetResults()->GetIndices().GetSize());
  // The list makes its items on demand through this callback. Calling it directly gives the item
  // for the position without scrolling to it.
  const auto* create = Vantor::Data::Detail::Setter<GLX::Vector::CreateCallback>::Get(List(), Vantor::Key32());
  ASSERT_NE(create, nullptr);
  // The reference takes hold of the new item, which has no parent here that would keep it.
  const Vantor::Reference<GLX::Object> item(create->GetValue()(position));
  EXPECT_EQ(Narrow(GLX::GetText(*item, Vantor::Key32()).GetView()), "GLX::Late");
}

/// The RGB picture of a PNG file; an empty one when it cannot be read.
Vantor::System::Common::Testing::Picture ReadPNG(const std::string& path) {
  png_image image{};
  // libpng checks the version field, so it is set before the first call.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // The format is set before PNG_IMAGE_SIZE is evaluated, since the size depends on it: 640 by 480
  // pixels at three bytes each make 921600 bytes.
  image.format = PNG_FORMAT_RGB;
  Vantor::System::Common::Testing::Picture picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.bytes.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows packed without gaps, which is the layout that Picture's bytes
  // have.
  if (!png_image_finish_read(&image, nullptr, picture.bytes.data(), 0, nullptr)) return {};
  return picture;
}

bool WritePNG(const Vantor::System::Common::Testing::Picture& picture, const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, picture.bytes.data(), 0, nullptr) != 0;
}

/// The view with a type's record in its info panel, drawn by the OpenGL
/// renderer under Xvfb on each path and compared with tests/data/info-panel.png;
/// KERF_UPDATE_REFERENCES=1 writes the reference from the shaders path.
class InfoPanelPicture : public InfoPanelTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    // Created before the base SetUp runs, because DesktopRenderer hands this renderer out and
    // dereferences mDrawing.
    mDrawing = std::make_unique<Vantor::System::Common::Testing::PictureRenderer>(GetParam());
    if (!mDrawing->Started()) GTEST_SKIP() << "no OpenGL renderer on that path (is DISPLAY set?)";
    InfoPanelTest::SetUp();
  }
  void TearDown() override {
    InfoPanelTest::TearDown();
    // Dropped last, after the view and all that the base class set up with this renderer are gone.
    mDrawing = nullptr;
  }
  Vantor::System::Renderer& DesktopRenderer() override { return mDrawing->Get(); }

  Vantor::System::Common::Testing::Picture Draw() {
    const Vantor::GLX::Core::Context access;
    // The tree is painted inside the callback, onto the canvas that it is given. The clip reaches
    // to the size that Frame laid the tree out at, so nothing of the view is cut off.
    return mDrawing->Draw(kWidth, kHeight, {0, 0, 0, 1}, [this](Vantor::System::Canvas& canvas) {
      Vantor::GLX::Core::Matrix matrix;
      matrix.canvas = &canvas;
      matrix.clip[2] = kWidth;
      matrix.clip[3] = kHeight;
      mTree->GetRenderer().OnDraw(matrix, *mTree, true);
    });
  }

  std::unique_ptr<Vantor::System::Common::Testing::PictureRenderer> mDrawing;
};

TEST_P(InfoPanelPicture, TheSelectedTypeShowsItsSectionsBelowTheResults) {
  using namespace Vantor::System::Common::Testing;
  if (mLibrary->GetMaxDensityFactor() != 1) GTEST_SKIP() << "the picture is drawn at display scale 1";
  const GLX::AnimationScope still;
  Select(Symbol("GLX", "Object"));
  ASSERT_EQ(Title(), "GLX::Object | object");
  // Select has already run a frame; this further one lets the layout settle with the new record
  // before it is drawn.
  Frame();
  const Picture drawn = Draw();
  ASSERT_EQ(drawn.width, kWidth) << "the canvas could not be read";
  const std::string reference = std::string(KERF_DOCUMENTATION_TEST_DATA) + "/info-panel.png";
  // Only the exact value "1" counts, and only the run on the shaders path writes. That run then
  // goes on to compare its picture with the file it has just written.
  if (const char* update = std::getenv("KERF_UPDATE_REFERENCES"); update && std::string(update) == "1" && GetParam()) {
    ASSERT_TRUE(WritePNG(drawn, reference));
  }
  const Picture expected = ReadPNG(reference);
  // ReadPNG gives an empty picture on failure, so a missing or unreadable reference is reported
  // here and not as a mass of differing pixels.
  ASSERT_GT(expected.width, 0) << "no reference " << reference;
  // Edges may round a level either way on llvmpipe.
  const std::vector<std::string> differences = Differences(drawn, expected, 2);
  EXPECT_TRUE(differences.empty()) << differences.size() << " pixels differ\n" << Lines(differences);
}

/// The first row of the picture, from top on, holding a heading's letters:
/// a pixel of the heading's span that differs from the section's far right
/// in that row (a rule runs across the whole width, so it differs nowhere).
int FirstLetterRow(const Vantor::System::Common::Testing::Picture& picture, int left, int top, int bottom) {
  constexpr int kHeadingWidth = 80, kFarRight = 400, kDifference = 48;
  for (int y = top; y < bottom; ++y) {
    // The comparison pixel lies in the same row, 400 to the right of the section's left edge,
    // where the heading does not reach. The caller's picture has to be wider than left + 400.
    const auto far = picture.At(left + kFarRight, y);
    for (int x = left; x < left + kHeadingWidth; ++x) {
      const auto pixel = picture.At(x, y);
      for (int c = 0; c < 3; ++c)
        if (std::abs(pixel[c] - far[c]) > kDifference) return y;
    }
  }
  // Returned when no letter is found, so the caller can tell that case from a real row.
  return bottom;
}

TEST_P(InfoPanelPicture, ASectionsHeadingLiesWholeBelowTheRulesAboveIt) {
  // "SIGNATURES" of a record without a description, the first section, used to start on the body's rule, its
  // letters cut at their top.
  if (mLibrary->GetMaxDensityFactor() != 1) GTEST_SKIP() << "the picture is drawn at display scale 1";
  const GLX::AnimationScope still;
  Select(Symbol("Core", "max"));
  ASSERT_EQ(Title(), "max | function");
  Frame();
  const Vantor::System::Common::Testing::Picture drawn = Draw();
  ASSERT_EQ(drawn.width, kWidth) << "the canvas could not be read";
  // The last child is the topmost section. This record has no description, so it is the Signatures
  // section.
  Vantor::GLX::Core::Object* section = Panel().GetContent().GetLast();
  ASSERT_NE(section, nullptr);
  float left = 0, top = 0;
  // Positions are relative to the parent, so they are added up to the root, which lies at 0,0
  // itself.
  for (Vantor::GLX::Core::Object* at = section; at != mTree.Get(); at = &at->GetParent()) {
    left += at->GetPosition().x;
    top += at->GetPosition().y;
  }
  const int rule = static_cast<int>(top);
  // Above the rule lies the title's bar, whose own text is no heading.
  const int letters = FirstLetterRow(drawn, static_cast<int>(left), rule, rule + 32);
  // The heading must keep at least four rows clear below the section's top edge: with the edge at
  // row 300, the first letters may appear from row 304 on.
  EXPECT_GE(letters, rule + 4) << "the heading's first letters at row " << letters << ", its rule at " << rule;
  EXPECT_LT(letters, rule + 32) << "the heading is drawn";
}

INSTANTIATE_TEST_SUITE_P(BothPaths, InfoPanelPicture, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& path) {
                           // The parameter is the one given to PictureRenderer, true for shaders,
                           // and the suffix names the path in the test's name.
                           return path.param ? "Shaders" : "FixedFunction";
                         });

}  // namespace
}  // namespace Creator::Testing
