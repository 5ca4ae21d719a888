/*
 * Drives the property editor's commands, undo history and field dialog over a small tree of
 * PackedNode objects. EditingTest builds the tree and the editor; its tests act through direct
 * calls, clicks, key events or tree messages, and the command table compares the tree, the focused
 * id and the number of steps afterwards. The back end keeps a log of calls, which shows how an
 * edit was made and not just its result. Dialogs are found by searching the editor's object tree,
 * and DialogTest adds a counter that tells when one completed.
 */
#include "framework/ide/PropertyEditorDialog.h"

#include "framework/core/Flags.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/file/ResourceLocator.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/MsgType.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/TreeMessages.h"
#include "framework/ide/tests/PackedBackEnd.h"
#include "framework/system/KeyCode.h"
#include "framework/system/Services.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

// The editing commands over property-set nodes that pack their subtree, so
// undo, copy and paste work through the sets' own encodings:
//
//   root
//   ├ a
//   │ ├ a1
//   │ └ a2
//   ├ b
//   └ c
//
// Each case runs its steps, then the tree, the focus and the number of undo
// steps are compared. The paste case guards a fault of the first design,
// where a paste recorded no step of its own, so Command+Z after it took back
// the edit before it (or nothing) and the pasted-over content was lost.

namespace Vantor::IDE::Detail {
namespace {

using Testing::PackedBackEnd;
using Testing::PackedNode;
using Editor = PropertyEditorImpl;
using Dialog = Editor::Dialog;
using Interface = PropertyEditor::Interface;

// The fixture holds the root for the whole test, while undo and redo put new nodes below it. Steps
// therefore look nodes up by id, and a node found before an undo has to be looked up again after
// it.
class EditingTest : public GLX::Testing::HeldLibraryTest {
 public:  // the case table's steps reach in
  void SetUp() override {
    HeldLibraryTest::SetUp();
    {
      // The lock is needed for attaching the locator and is released at the end of this block,
      // before Build creates the editor.
      const File::FileSystem::Lock lock(mPool->GetFileSystem());
      File::CreateResourceLocator()->Attach(lock, true);
    }
    Build(true, true);
  }
  // The editor goes before its parent and its tree, and all of them before the library is taken
  // down.
  void TearDown() override {
    editor = nullptr;
    holder = nullptr;
    root = Reference<PackedNode>();
    HeldLibraryTest::TearDown();
  }

  // Can be called again within a test: it lets go of the old editor before replacing the parent,
  // then starts with a new tree and no undo steps. The state of backEnd is left alone, so its log
  // runs on across calls.
  void Build(bool nodeEditing, bool attributeEditing) {
    editor = nullptr;
    holder = new (Heap{}) GLX::Object();
    editor = &static_cast<Editor&>(PropertyEditor::Create(nodeEditing, attributeEditing));
    editor->SetParent(*holder);
    root = PackedNode::Make("root");
    PackedNode& a = root->Add(PackedNode::Make("a"));
    a.Add(PackedNode::Make("a1"));
    a.Add(PackedNode::Make("a2"));
    root->Add(PackedNode::Make("b"));
    root->Add(PackedNode::Make("c"));
    // The tree is complete before the editor gets it, and the refresh follows, so the shown nodes
    // exist when a test asks the tree view for them.
    editor->SetData(backEnd, *root);
    Pass();
  }
  void Pass() { GLX::Core::Object::Internal::Refresh(*editor); }
  PackedNode& Node(const std::string& id) {
    PackedNode* node = root->Find(id);
    EXPECT_NE(node, nullptr) << id;
    // With an unknown id the test is marked as failed and gets the root, so that it can run on
    // without a null reference.
    return node ? *node : *root;
  }
  void Focus(const std::string& id) { editor->SetFocus(Node(id)); }
  // The cast holds because the editor shows PackedNode trees in these tests. The question mark
  // stands for a focused node that has no id attribute.
  std::string FocusId() {
    for (const PackedNode::Attribute& attribute : static_cast<PackedNode&>(editor->GetFocus()).attributes)
      if (attribute.name == "id") return attribute.value;
    return "?";
  }
  // A mouse-down alone is enough for the buttons used here; no release is sent.
  void Click(GLX::Object& object) { GLX::Event::Emit(object, GLX::MsgID::kMouseDown, Data::Dynamic()); }
  /// A key-down from source with modifiers; true when taken. code is the code left in the message.
  bool Key(GLX::Object& source, System::KeyCode key, unsigned char modifiers, System::KeyCode* code = nullptr) {
    Reference<GLX::Event> msg(new (Heap{}) GLX::Event(GLX::MsgID::kKeyDown));
    Data::Detail::Setter<System::KeyCode>::Set(*msg, GLX::Property::kKeycode, key);
    Data::Detail::Setter<Flags<std::uint8_t>>::Set(*msg, GLX::Property::kModifiers, Flags<std::uint8_t>(modifiers));
    // A null result means that nobody took the message. The code is read back afterwards because a
    // handler can change it and still not take the key, as happens for the plus key on the root.
    const bool taken = !GLX::Core::IsNull(source.Emit(*msg));
    if (code) *code = Data::Detail::Setter<System::KeyCode>::Get(*msg, GLX::Property::kKeycode, key);
    return taken;
  }
  /// The dialog the editor shows, or null.
  Dialog* Shown() {
    Dialog* found = nullptr;
    // A std::function and not a plain lambda, because the visit has to call itself by name.
    std::function<void(GLX::Core::Object&)> visit = [&](GLX::Core::Object& object) {
      for (GLX::Core::Object* child = object.GetLast(); child; child = child->GetPrevious()) {
        // A closed dialog can still hang in the object tree, so one whose parent has exited is
        // passed over. A later match replaces an earlier one, and the walk goes on to the end.
        if (child->IsA<Dialog>() && !GLX::HasExited(static_cast<GLX::Object&>(child->GetParent()))) found = static_cast<Dialog*>(child);
        visit(*child);
      }
    };
    visit(static_cast<GLX::Core::Object&>(*editor));
    return found;
  }
  // A step that was undone still counts: the paste case ends with Command+Z and expects 1.
  unsigned int Steps() const { return editor->GetNumItem(); }

  PackedBackEnd backEnd;
  Reference<GLX::Object, false> holder;
  Reference<Editor, false> editor;
  Reference<PackedNode> root;
};

// The terminator is left out, so "b" gives one byte, which has to equal the stored value for an
// edit to count as unchanged.
Array<unsigned char> BytesOf(const char* text) {
  return Array<unsigned char>(ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(text),
                                                                   static_cast<unsigned int>(std::strlen(text))));
}

// One row of the command table: the editor's mode and the focused id before the steps, then the
// tree, the focused id and the step count expected after them.
struct CommandCase {
  const char* name;
  bool nodeEditing;
  const char* focus;
  // Gets the fixture itself, so a row can reach the editor, the back end and the helpers. That is
  // why the fixture's members are public.
  std::function<void(EditingTest&)> steps;
  const char* tree;
  const char* focusAfter;
  unsigned int undoSteps;
};

class EditingCommandTest : public EditingTest, public ::testing::WithParamInterface<CommandCase> {};

// The first string of a row becomes part of the test's name, so it has to be unique and made of
// letters, digits or underscores.
const CommandCase kCommandCases[] = {
    {"SendTopOnTheFirstChildMovesNothingInOneStep", true, "a",
     [](EditingTest& t) { t.editor->Move(t.editor->GetFocus(), true); }, "root(a(a1,a2),b,c)", "a", 1},
    {"SendBottomOnTheLastChildMovesNothingInOneStep", true, "c",
     [](EditingTest& t) { t.editor->Move(t.editor->GetFocus(), false); }, "root(a(a1,a2),b,c)", "c", 1},
    {"SendTopMovesTheNodeFirst", true, "c", [](EditingTest& t) { t.editor->Move(t.editor->GetFocus(), true); },
     "root(c,a(a1,a2),b)", "c", 1},
    {"SendBottomMovesTheNodeLast", true, "a1", [](EditingTest& t) { t.editor->Move(t.editor->GetFocus(), false); },
     "root(a(a2,a1),b,c)", "a1", 1},
    {"RemoveFocusesTheNextSibling", true, "b", [](EditingTest& t) { t.Click(t.editor->GetButton(3)); },
     "root(a(a1,a2),c)", "c", 1},
    {"RemoveOfTheLastFocusesThePrevious", true, "c", [](EditingTest& t) { t.Click(t.editor->GetButton(3)); },
     "root(a(a1,a2),b)", "b", 1},
    {"RemoveOfAnOnlyChildFocusesTheParent", true, "a2",
     [](EditingTest& t) {
       // a1 goes first to make a2 the only child. The two removals are two steps, and with no
       // sibling left the focus moves up to a.
       t.editor->RemoveNode(t.Node("a1"));
       t.editor->RemoveNode(t.Node("a2"));
     },
     "root(a,b,c)", "a", 2},
    {"RemoveOfTheRootDoesNothing", true, "root", [](EditingTest& t) { t.Click(t.editor->GetButton(3)); },
     "root(a(a1,a2),b,c)", "root", 0},
    {"RemoveNeedsNodeEditing", false, "b", [](EditingTest& t) { t.editor->RemoveNode(t.Node("b")); },
     "root(a(a1,a2),b,c)", "b", 0},
    {"DuplicateCopiesTheSubtreeRightAfterTheNode", true, "a",
     [](EditingTest& t) { t.editor->DuplicateNode(t.editor->GetFocus()); }, "root(a(a1,a2),a(a1,a2),b,c)", "a", 1},
    {"DuplicateWorksWithoutNodeEditing", false, "b",
     [](EditingTest& t) { t.editor->DuplicateNode(t.editor->GetFocus()); }, "root(a(a1,a2),b,b,c)", "b", 1},
    {"DuplicateWithoutNewNodesChangesNothingInOneStep", true, "b",
     [](EditingTest& t) {
       // The back end stops creating nodes, so there is nothing to insert, but the command still
       // leaves a step behind. The setting ends with this test, since each test has its own
       // fixture object.
       t.backEnd.creates = false;
       t.editor->DuplicateNode(t.editor->GetFocus());
     },
     "root(a(a1,a2),b,c)", "b", 1},
    {"TheTreesMoveRequestInsertsBesideTheSibling", true, "b",
     [](EditingTest& t) {
       // The first shown node is a and the next one b. The request moves b beside a, and with
       // false as its last argument b ends up in front.
       GLX::Tree::Node& shownB = *t.editor->GetTree().GetRoot().GetFirstNode()->GetNextNode();
       GLX::Tree::Node& shownA = *t.editor->GetTree().GetRoot().GetFirstNode();
       GLX::NodeRequestInsertMsg::Emit(t.editor->GetTree(), shownB, shownA, false);
     },
     "root(b,a(a1,a2),c)", "b", 1},
    {"TheTreesDeleteRequestRemoves", true, "b",
     [](EditingTest& t) {
       // The last shown node is c. The focus is on b, which stays in the tree, so it doesn't move.
       GLX::NodeRequestRemoveMsg::Emit(t.editor->GetTree(), *t.editor->GetTree().GetRoot().GetLastNode());
     },
     "root(a(a1,a2),b)", "b", 1},
    {"UndoAndRedoFollowCommandZAndY", true, "b",
     [](EditingTest& t) {
       t.editor->RemoveNode(t.Node("c"));
       // The undo is checked inside the steps, because the row's expected tree describes just the
       // state after the redo.
       EXPECT_TRUE(t.Key(t.editor->GetTree(), System::kKeyZ, System::kModifierCommand));
       EXPECT_EQ(t.root->Describe(), "root(a(a1,a2),b,c)");
       EXPECT_TRUE(t.Key(t.editor->GetTree(), System::kKeyY, System::kModifierCommand));
     },
     // The decoded tree is made of new nodes: the focus goes back to the root.
     "root(a(a1,a2),b)", "root", 1},
    {"PasteReplacesTheContentAndUndoBringsItBack", true, "a",
     [](EditingTest& t) {
       // The paste takes over the id as well as the children: a becomes a second b without
       // children. The undo then restores a with a1 and a2 from the paste's own step.
       t.editor->CopyNode(t.Node("b"));
       t.editor->PasteNode(t.Node("a"));
       EXPECT_EQ(t.root->Describe(), "root(b,b,c)");
       t.Key(t.editor->GetTree(), System::kKeyZ, System::kModifierCommand);
     },
     "root(a(a1,a2),b,c)", "root", 1},
};

TEST_P(EditingCommandTest, Runs) {
  const CommandCase& c = GetParam();
  // SetUp has already built an editor with both kinds of editing, so just the rows without node
  // editing build again. This has to come before Focus, which looks up a node in the new tree.
  if (!c.nodeEditing) Build(false, true);
  Focus(c.focus);
  c.steps(*this);
  // The refresh lets the editor settle before its focus is read.
  Pass();
  EXPECT_EQ(root->Describe(), c.tree);
  EXPECT_EQ(FocusId(), c.focusAfter);
  EXPECT_EQ(Steps(), c.undoSteps);
}

INSTANTIATE_TEST_SUITE_P(Commands, EditingCommandTest, ::testing::ValuesIn(kCommandCases),
                         [](const ::testing::TestParamInfo<CommandCase>& info) { return info.param.name; });

TEST_F(EditingTest, CopyingAPlainDynamicKeepsNothing) {
  // A plain Data::Dynamic that is no packed node: the copy has to be refused, and the paste after
  // it must neither change the tree nor record an empty step.
  Data::Dynamic plain;
  editor->CopyNode(plain);
  EXPECT_FALSE(editor->HasCopy());
  editor->PasteNode(Node("a"));
  EXPECT_EQ(Steps(), 0u);
  EXPECT_EQ(root->Describe(), "root(a(a1,a2),b,c)");
}

TEST_F(EditingTest, ThePlusKeyWithTheRootFocusedIsSpentAndDoesNothing) {
  // Starts as the plus key, so the empty code expected below shows that the message was changed.
  // Nothing was focused since Build, which leaves the focus on the root.
  System::KeyCode left = System::kKeyPlus;
  EXPECT_FALSE(Key(editor->GetTree(), System::kKeyPlus, 0, &left)) << "not taken";
  EXPECT_EQ(left, System::KeyCode{}) << "the code is overwritten";
  EXPECT_EQ(Shown(), nullptr);
  EXPECT_EQ(Steps(), 0u);
}

TEST_F(EditingTest, ThePlusKeyAddsASiblingEvenWithoutNodeEditing) {
  Build(false, true);
  Focus("b");
  // No modifier is set; the plain plus key opens the dialog.
  Key(editor->GetTree(), System::kKeyPlus, 0);
  Dialog* dialog = Shown();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(GLX::GetText(*dialog, Key32()), WString(L"Add Node"));
  // The second field holds the new node's id. A string value is its bytes without a terminator.
  dialog->GetFields()[1]->SetValue(Interface::kCString, Array<unsigned char>({'d'}));
  dialog->Submit(true);
  Pass();
  // The sibling goes to the end of the parent's children and not right after the focused b, and it
  // gets the focus.
  EXPECT_EQ(root->Describe(), "root(a(a1,a2),b,c,d)");
  EXPECT_EQ(FocusId(), "d");
  EXPECT_EQ(Steps(), 1u);
}

TEST_F(EditingTest, ThePlusKeyInTheAttributePaneAddsAProperty) {
  Focus("b");
  // The same key sent from the attribute pane asks for a property and not a node, so the source of
  // the event decides.
  Key(editor->GetAttributeView(), System::kKeyPlus, 0);
  Dialog* dialog = Shown();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(GLX::GetText(*dialog, Key32()), WString(L"Add Property"));
  dialog->GetFields()[0]->SetValue(Interface::kCString, Array<unsigned char>({'k'}));
  dialog->GetFields()[1]->SetValue(Interface::kUInt8, Array<unsigned char>({7}));
  dialog->Submit(true);
  // A node starts with its id as the single attribute, so the new property is the second one. This
  // is an ASSERT because index 1 is read next.
  ASSERT_EQ(Node("b").attributes.size(), 2u);
  EXPECT_EQ(Node("b").attributes[1].name, "k");
  EXPECT_EQ(Node("b").attributes[1].type, Interface::kUInt8);
  EXPECT_EQ(Steps(), 1u);
}

TEST_F(EditingTest, AnEmptyKeyAddsNoProperty) {
  Focus("b");
  editor->BeginAddProperty();
  // Submitted as it opened, with no key typed: the dialog completes, but neither an attribute nor
  // a step may come of it.
  Shown()->Submit(true);
  EXPECT_EQ(Node("b").attributes.size(), 1u);
  EXPECT_EQ(Steps(), 0u);
}

// An OK that changed nothing used to remove the attribute and set it again,
// which moved it to the end and made the document count as edited.
TEST_F(EditingTest, EditPropertyChangesTheDocumentOnlyWhenTheKeyTypeOrValueChanged) {
  struct Case {
    const char* name;
    const char* key;
    Interface::Type type;
    const char* value;
    // The calls expected in the back end's log, in order. An edit is a removal followed by a set,
    // even when the key stays the same.
    std::vector<std::string> calls;
    unsigned int steps;
    const char* tree;
  };
  // Each row changes at most one of key, type and value. In the row with a new key the attribute
  // id becomes name, so Describe has no id to print and two commas stand side by side.
  const Case cases[] = {
      {"unchanged", "id", Interface::kCString, "b", {}, 0, "root(a(a1,a2),b,c)"},
      {"a new value",
       "id",
       Interface::kCString,
       "d",
       {"RemoveAttribute id", "SetAttribute id"},
       1,
       "root(a(a1,a2),d,c)"},
      {"a new key",
       "name",
       Interface::kCString,
       "b",
       {"RemoveAttribute id", "SetAttribute name"},
       1,
       "root(a(a1,a2),,c)"},
      {"a new type", "id", Interface::kBinary, "b", {"RemoveAttribute id", "SetAttribute id"}, 1, "root(a(a1,a2),b,c)"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // A new editor for each row, so that the step count starts at 0 and the previous row's edit is
    // gone.
    Build(true, true);
    Focus("b");
    Pass();
    editor->EditProperty(0);
    Dialog* dialog = Shown();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(GLX::GetText(*dialog, Key32()), WString(L"Edit Property"));
    dialog->GetFields()[0]->SetValue(Interface::kCString, BytesOf(test.key));
    dialog->GetFields()[1]->SetValue(test.type, BytesOf(test.value));
    // Cleared after the fields are filled, so the log holds just what the submit causes.
    backEnd.log.clear();
    dialog->Submit(true);
    EXPECT_EQ(backEnd.log, test.calls);
    EXPECT_EQ(Steps(), test.steps);
    EXPECT_EQ(root->Describe(), test.tree);
  }
}

TEST_F(EditingTest, RemovingSelectedRowsIsOneStepLastRowFirst) {
  PackedNode& b = Node("b");
  // Added straight to the node and not through the editor, so no step is recorded. Focus and Pass
  // come afterwards, so the list shows three rows: id, x and y.
  b.attributes.push_back({Interface::kUInt8, "x", std::string(1, '\1')});
  b.attributes.push_back({Interface::kUInt8, "y", std::string(1, '\2')});
  Focus("b");
  Pass();
  GLX::List& list = editor->GetAttributeList();
  // Selects id and y and leaves x between them. Removing row 0 first would move y from row 2 to
  // row 1, so the removal has to start from the last row.
  list.OnSelect(0);
  list.OnSelect(2);
  backEnd.log.clear();
  Click(editor->GetButton(5));
  EXPECT_EQ(backEnd.log, (std::vector<std::string>{"RemoveAttribute y", "RemoveAttribute id"}));
  ASSERT_EQ(b.attributes.size(), 1u);
  EXPECT_EQ(b.attributes[0].name, "x");
  EXPECT_EQ(Steps(), 1u);
}

TEST_F(EditingTest, AnUndoRecordHoldsTheEncodingsBeforeAndAfter) {
  // Encodes the root through the back end in the same way as a step would, which gives bytes to
  // compare the record with.
  auto encode = [&] {
    Array<unsigned char> bytes;
    Data::Encoder encoder(bytes);
    backEnd.Encode(*root, encoder);
    return std::string(bytes.begin(), bytes.end());
  };
  const std::string before = encode();
  editor->RemoveNode(Node("c"));
  const std::string after = encode();
  // The history's current position lies behind the newest step, so the step just recorded is the
  // one older than it.
  const Data::History::Item* step = Data::History::GetOlder(*editor->GetCurrent());
  const Array<unsigned char>& record = step->GetBytes();
  const std::string folder = ::testing::TempDir();
  const std::string recordPath = folder + "/ide-undo-record.bin", partsPath = folder + "/ide-undo-parts.bin";
  // The temporary stream closes at the end of this statement, so the file is complete before
  // Python opens it.
  std::ofstream(recordPath, std::ios::binary).write(reinterpret_cast<const char*>(record.GetData()), record.GetSize());
  // Read by struct: '<I' length, the bytes, twice; written back as the two parts with a line between.
  const std::string script =
      "import struct,sys\n"
      "d=open(sys.argv[1],'rb').read()\n"
      "n,=struct.unpack_from('<I',d,0); b=d[4:4+n]\n"
      "m,=struct.unpack_from('<I',d,4+n); a=d[8+n:8+n+m]\n"
      "assert 8+n+m==len(d)\n"
      "open(sys.argv[2],'wb').write(b+b'\\n--\\n'+a)\n";
  // The script goes into shell double quotes, so quotes and backslashes get a backslash in front.
  // The shell removes it again, and Python sees the script as written above.
  const std::string command = "python3 -c \"" + [&] {
    std::string escaped;
    for (char c : script) escaped += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
    return escaped;
  }() + "\" " + recordPath + " " + partsPath;
  // The script's assert checks that the record ends after the second part. Parts of 10 and 7 bytes
  // need a record of 4 + 10 + 4 + 7 = 25. If it fails, Python returns non-zero.
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream parts(partsPath, std::ios::binary);
  const std::string read((std::istreambuf_iterator<char>(parts)), std::istreambuf_iterator<char>());
  EXPECT_EQ(read, before + "\n--\n" + after);
  // Without this, a record that held the same encoding twice could pass.
  EXPECT_NE(before, after);
  std::remove(recordPath.c_str());
  std::remove(partsPath.c_str());
}

TEST_F(EditingTest, SetDataKeepsTheHistory) {
  editor->RemoveNode(Node("c"));
  // Setting the same root again must not start a new history, and the undo below still has to
  // reach the step recorded before it.
  editor->SetData(backEnd, *root);
  EXPECT_EQ(Steps(), 1u);
  editor->Undo();
  EXPECT_EQ(root->Describe(), "root(a(a1,a2),b,c)");
}

TEST_F(EditingTest, TheContextMenuActsOnTheFocusWhenChosen) {
  GLX::Tree::Node& shownB = *editor->GetTree().GetRoot().GetFirstNode()->GetNextNode();
  Reference<GLX::Event> press(new (Heap{}) GLX::Event(GLX::MsgID::kMouseDown));
  // Marks the press as one of the right mouse button, which asks for the context menu. It is sent
  // from the node's header.
  Data::Detail::Setter<bool>::Set(*press, GLX::Property::kRmb, true);
  shownB.GetHeader().Emit(*press);
  EXPECT_EQ(FocusId(), "b") << "the pressed node is selected, which focuses it";
}

}  // namespace
}  // namespace Vantor::IDE::Detail

// The field dialog on its own: the conversions of its fields, its three ways
// to complete and the ways to leave without completing, and dropped files.

namespace Vantor::IDE::Detail {
namespace {

// Opens dialogs without going through an editing command, so that what the fields convert and when
// a dialog completes can be seen without a change to the tree.
class DialogTest : public EditingTest {
 public:
  /// A dialog of a "Key" field and a "Value" field of type holding value; completions are counted.
  Dialog& Open(Interface::Type type, const std::vector<unsigned char>& value, unsigned int* counter) {
    const Dialog::Fields fields = {
        new (Heap{}) Dialog::Field(*editor, WStringView(L"Key", 3), {}, Interface::kCString, false, false),
        new (Heap{}) Dialog::Field(*editor, WStringView(L"Value", 5),
                                   ArrayViewOfType<const unsigned char>(value.data(), static_cast<unsigned int>(value.size())),
                                   type, true, true)};
    Dialog::Create(*editor, editor->GetAttributeView(), WStringView(L"Test", 4), fields,
                   [counter](const Dialog::Fields&) { ++*counter; }, 1);
    return *Shown();
  }
  // Refreshes the field first, since its text may lag behind a value that has just changed.
  static std::wstring Shows(Dialog::Field& field) {
    GLX::Core::Object::Internal::Refresh(field);
    const WString& text = GLX::GetText(field.GetTextEdit().GetContent(), Key32());
    return std::wstring(text.begin(), text.end());
  }
  // Replaces the text without the messages of an edit, so the field's value stays as it was until
  // an edit ends, a type is chosen or the dialog is submitted.
  static void Type(Dialog::Field& field, const wchar_t* text) {
    GLX::SetText(field.GetTextEdit().GetContent(), WString(text), Key32());
  }
  // An edit is a begin followed by an end or a cancel, so both messages are sent from the text's
  // content object.
  static void EndEdit(Dialog::Field& field, GLX::Transaction stage) {
    GLX::TransactionMsg::Emit(field.GetTextEdit().GetContent(), GLX::kTransactionBegin, 0);
    GLX::TransactionMsg::Emit(field.GetTextEdit().GetContent(), stage, 0);
  }
  static std::vector<unsigned char> Value(const Dialog::Field& field) {
    return std::vector<unsigned char>(field.GetValue().begin(), field.GetValue().end());
  }
  // Compares addresses only, so a dialog also counts as gone when another one is shown in its
  // place.
  bool Gone(Dialog& dialog) { return Shown() != &dialog; }
  static Reference<Vantor::Object> Paths(const std::vector<std::wstring>& paths) {
    Reference<ObjectOf<Array<WString>>> list(new (Heap{}) ObjectOf<Array<WString>>());
    for (const std::wstring& path : paths)
      list->GetValue().Append(WString(WStringView(path.data(), static_cast<unsigned int>(path.size()))));
    return Reference<Vantor::Object>(list.Get());
  }
  // Widens each character on its own, which is right for ASCII paths.
  static std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

  unsigned int completions = 0;
};

TEST_F(DialogTest, AnEditsEndShowsTheValueAsConverted) {
  Dialog& dialog = Open(Interface::kUInt8, {1}, &completions);
  Dialog::Field& value = *dialog.GetFields()[1];
  EXPECT_EQ(Shows(value), L"1");
  Type(value, L"300");
  EndEdit(value, GLX::kTransactionEnd);
  // 300 doesn't fit into one byte and keeps its low eight bits: 300 - 256 = 44.
  EXPECT_EQ(Value(value), (std::vector<unsigned char>{44}));
  EXPECT_EQ(Shows(value), L"44");
  EXPECT_FALSE(value.IsEdited());
}

TEST_F(DialogTest, ACancelledEditStaysPendingUntilSubmitted) {
  Dialog& dialog = Open(Interface::kUInt16, {1, 0}, &completions);
  Dialog::Field& value = *dialog.GetFields()[1];
  Type(value, L"2,3");
  EndEdit(value, GLX::kTransactionCancel);
  EXPECT_TRUE(value.IsEdited());
  EXPECT_EQ(Value(value), (std::vector<unsigned char>{1, 0}));
  dialog.Submit(false);
  // The comma parts two values, and each takes two bytes with the low one first, so "2,3" becomes
  // 2 0 3 0.
  EXPECT_EQ(Value(value), (std::vector<unsigned char>{2, 0, 3, 0}));
  EXPECT_EQ(completions, 1u);
}

TEST_F(DialogTest, ChoosingATypeConvertsTheTextAndWithShiftReinterpretsTheBytes) {
  Dialog& dialog = Open(Interface::kBinary, {0x00, 0x00, 0x80, 0x3f}, &completions);
  Dialog::Field& value = *dialog.GetFields()[1];
  EXPECT_EQ(Shows(value), L"0000803f");
  // With true the bytes stay and are read anew: 00 00 80 3f is 1.0 as a little-endian 32-bit
  // float. With false, further down, the typed text "2" is converted, which gives the single byte
  // 2 and not a piece of a float.
  value.ChooseType(Interface::kFloat32, true);
  EXPECT_EQ(Shows(value), L"1.00");
  EXPECT_EQ(Value(value), (std::vector<unsigned char>{0x00, 0x00, 0x80, 0x3f}));
  EXPECT_EQ(std::wstring(GLX::GetText(value.GetChooser(), Key32()).GetData()), L"Float32");
  Type(value, L"2");
  value.ChooseType(Interface::kUInt8, false);
  EXPECT_EQ(Value(value), (std::vector<unsigned char>{2}));
  EXPECT_EQ(Shows(value), L"2");
}

TEST_F(DialogTest, F5CompletesAndStaysAndOKCompletesAgainAndCloses) {
  Dialog& dialog = Open(Interface::kCString, {}, &completions);
  Key(*dialog.GetFields()[0], System::kKeyF5, 0);
  EXPECT_EQ(completions, 1u);
  EXPECT_FALSE(Gone(dialog));
  Click(dialog.GetOK());
  EXPECT_EQ(completions, 2u);
  EXPECT_TRUE(Gone(dialog));
}

TEST_F(DialogTest, ReturnInAFieldCompletesAndCloses) {
  Dialog& dialog = Open(Interface::kCString, {}, &completions);
  // Sends the event that the text's content emits for Return, from the same object.
  GLX::Event::Emit(dialog.GetFields()[0]->GetTextEdit().GetContent(), Key32("Complete"), Data::Dynamic());
  EXPECT_EQ(completions, 1u);
  EXPECT_TRUE(Gone(dialog));
}

TEST_F(DialogTest, CancelAndASecondDialogCompleteNothing) {
  Dialog& first = Open(Interface::kCString, {}, &completions);
  Click(first.GetCancel());
  EXPECT_TRUE(Gone(first));
  Dialog& second = Open(Interface::kCString, {}, &completions);
  unsigned int others = 0;
  // Has its own counter, so that a completion of the third dialog can't be taken for one of the
  // second, which it replaces.
  Dialog& third = Open(Interface::kCString, {}, &others);
  EXPECT_NE(&third, &second);
  Click(third.GetOK());
  EXPECT_EQ(completions, 0u) << "neither the cancelled nor the replaced dialog completed";
  EXPECT_EQ(others, 1u);
}

TEST_F(DialogTest, ADroppedFileBecomesTheSecondFieldsBinaryValue) {
  const std::string path = ::testing::TempDir() + "/ide-dropped.bin";
  std::ofstream(path, std::ios::binary) << std::string("\x01\x02\xff", 3);
  Focus("b");
  editor->BeginAddProperty();
  Dialog& property = *Shown();
  EXPECT_TRUE(property.OnDropExternal(*Paths({Wide(path)})));
  EXPECT_EQ(property.GetFields()[1]->GetType(), Interface::kBinary);
  EXPECT_EQ(Value(*property.GetFields()[1]), (std::vector<unsigned char>{1, 2, 0xff}));

  // Opens the second dialog while the first is still up, so Shown returns the new one.
  editor->BeginAddNode(*root);
  Dialog& node = *Shown();
  node.OnDropExternal(*Paths({Wide(path)}));
  EXPECT_EQ(Value(*node.GetFields()[1]), (std::vector<unsigned char>{1, 2, 0xff})) << "the id's chooser is on";
  // The drop goes to the second field alone; the first one stays empty.
  EXPECT_TRUE(Value(*node.GetFields()[0]).empty());
  std::remove(path.c_str());
}

TEST_F(DialogTest, BadDropsAreBounded) {
  Dialog& dialog = Open(Interface::kUInt8, {9}, &completions);
  Dialog::Field& value = *dialog.GetFields()[1];
  dialog.OnDropExternal(*Paths({}));
  EXPECT_EQ(Value(value), (std::vector<unsigned char>{9})) << "an empty list drops nothing";
  const std::string large = ::testing::TempDir() + "/ide-dropped-large.bin";
  std::ofstream(large, std::ios::binary).close();
  // truncate sets the size without writing the content, so a file one byte above the limit costs
  // little time or space.
  ASSERT_EQ(std::system(("truncate -s " + std::to_string(Dialog::kMaxDroppedBytes + 1) + " " + large).c_str()), 0);
  dialog.OnDropExternal(*Paths({Wide(large)}));
  EXPECT_EQ(Value(value), (std::vector<unsigned char>{9})) << "a file above the limit is not read";
  std::remove(large.c_str());
  // This drop comes last because it replaces the value: until here the 9 had to survive, and now
  // the field turns to binary with no bytes.
  dialog.OnDropExternal(*Paths({L"/nonexistent/ide-dropped"}));
  EXPECT_EQ(value.GetType(), Interface::kBinary);
  EXPECT_TRUE(Value(value).empty()) << "an unreadable file gives an empty value";
}

}  // namespace
}  // namespace Vantor::IDE::Detail
