/*
 * Runs a property editor against a data tree held in memory and checks what its tree nodes,
 * attribute rows, focus and listeners become. The fixture builds the data, the editor and a parent
 * object that records every selection message reaching it. A typical test edits the data, calls
 * Notify() on a node the editor listens to, and lets Pass() carry the change into the widgets.
 * Edits made straight to a node's children or attributes need that Notify() before the pass. Weak
 * references taken beforehand then tell a widget that was kept from one that was rebuilt.
 */
#include "framework/ide/PropertyEditorImpl.h"

#include "framework/core/Encoder.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/WeakReference.h"
#include "framework/core/file/PropertySet.h"
#include "framework/core/file/ResourceLocator.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/ide/tests/MemoryBackEnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The editor over a back end in memory, away from any window: the tree
// follows the data level by level, the rows are recycled by (type, name),
// only the focus path is listened to, and the editor's own selection changes
// never come back to it as focus changes.
//
//   root "Doc"
//   ├ a  "Group" (open)
//   │ └ a1 "Item"
//   ├ b  "Item"
//   └ c  "Item"

namespace Vantor::IDE::Detail {
namespace {

using GLX::Tree;
using Testing::MemoryBackEnd;
using Testing::MemoryNode;
using Editor = PropertyEditorImpl;
using Interface = PropertyEditor::Interface;
using Weak = Vantor::Detail::WeakReference<GLX::Core::Object>;

// The data nodes belong to root's tree, the editor hangs under holder, and the tests read widgets
// through the helpers below. Setup ends after one full pass, so a test starts from a settled tree
// with the focus on root.
class PropertyEditorTest : public GLX::Testing::HeldLibraryTest {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    {
      // The inner block limits the file system lock to the attach, so it is released before the
      // editor is created.
      const File::FileSystem::Lock lock(mPool->GetFileSystem());
      File::CreateResourceLocator()->Attach(lock, true);
    }
    holder = new (Heap{}) GLX::Object();
    editor = &static_cast<Editor&>(PropertyEditor::Create(true, true));
    editor->SetParent(*holder);
    // This handler sits on the parent, so it records what the editor raises rather than what a
    // test asked for. Setup does not empty selected, so a test that checks the recorded nodes
    // clears it first.
    holder->SetHandler(Editor::kSelectNode, [this](GLX::Object&, GLX::Msg& msg) {
      selected.push_back(Data::Detail::Setter<Data::Dynamic>::Get(msg, GLX::Property::kNode));
      return true;
    });
    root = MemoryNode::Make("Doc", "root");
    a = &root->Add(MemoryNode::Make("Group", "a"));
    a1 = &a->Add(MemoryNode::Make("Item", "a1"));
    b = &root->Add(MemoryNode::Make("Item", "b"));
    c = &root->Add(MemoryNode::Make("Item", "c"));
    // The open flag is kept with the data, not with a tree node, so a can be opened before the
    // editor has shown it. SetData() then builds a's level as well.
    editor->Open(*a);
    editor->SetData(backEnd, *root);
    Pass();
  }
  // The order matters: the editor goes before its parent and the data it shows, and the library is
  // shut down last, when no widget is left. Once root is released, a, a1, b and c must not be
  // used.
  void TearDown() override {
    editor = nullptr;
    holder = nullptr;
    root = nullptr;
    HeldLibraryTest::TearDown();
  }

  /// The update and refresh passes the next frame would run.
  void Pass() { GLX::Core::Object::Internal::Refresh(*editor); }

  /// The top-level tree nodes, or the child nodes of parent, that are not leaving.
  std::vector<Tree::Node*> Shown(Tree::Node* parent = nullptr) {
    // Nodes that have exited stay linked among their siblings while their animation runs, so a
    // plain walk would count them. The tree's invisible root is where the walk starts and is not
    // part of the result.
    std::vector<Tree::Node*> nodes;
    Tree::Node& from = parent ? *parent : editor->GetTree().GetRoot();
    for (Tree::Node* node = from.GetFirstNode(); node; node = node->GetNextNode())
      if (!GLX::HasExited(*node)) nodes.push_back(node);
    return nodes;
  }
  // An entry is null where a tree node no longer stands for any data, as with a retired node.
  std::vector<Data::Dynamic*> DataOf(const std::vector<Tree::Node*>& nodes) {
    std::vector<Data::Dynamic*> data;
    for (Tree::Node* node : nodes) data.push_back(editor->GetNodeData(*node));
    return data;
  }
  // Weak references are needed because a rebuilt node may get the address of a freed one, so
  // comparing raw pointers could not prove that a node was replaced.
  static std::vector<Weak> Watch(const std::vector<Tree::Node*>& nodes) {
    std::vector<Weak> watched;
    for (Tree::Node* node : nodes) watched.emplace_back(static_cast<GLX::Core::Object*>(node));
    return watched;
  }
  // Get() is dereferenced even after the target has died: it then yields a null object that
  // IsNull() recognises, not a null pointer.
  static bool Died(const Weak& weak) { return GLX::Core::IsNull(*weak.Get()); }
  // GetLast() is the oldest child, so walking backwards from it gives the rows in the order of the
  // attributes. The cast relies on the list holding nothing but Attribute rows.
  std::vector<Editor::Attribute*> Rows() {
    std::vector<Editor::Attribute*> rows;
    GLX::List& list = editor->GetAttributeList();
    for (GLX::Core::Object* child = list.GetLast(); child; child = child->GetPrevious())
      rows.push_back(static_cast<Editor::Attribute*>(child));
    return rows;
  }
  // Each wide character is cut down to one char, so this suits ASCII text only. The test with an
  // accented letter compares the wide string instead.
  static std::string Text(const GLX::Object& object, Key32 key = Key32()) {
    const WString& text = GLX::GetText(object, key);
    return std::string(text.begin(), text.end());
  }
  // Joins the three labels as key=value:type, for example "size=257:UInt16".
  static std::string RowText(Editor::Attribute& row) {
    return Text(row.GetKeyLabel()) + "=" + Text(row.GetValueLabel()) + ":" + Text(row.GetTypeLabel());
  }
  /// The data nodes that have a living listener of the editor.
  std::vector<MemoryNode*> Listened() {
    // The result follows this fixed order, which the expected vectors rely on. All five pointers
    // are read, so it must not be called after a test has let one of these nodes die.
    std::vector<MemoryNode*> nodes;
    for (MemoryNode* node : {root.Get(), a, a1, b, c})
      if (!node->listeners.empty()) nodes.push_back(node);
    return nodes;
  }
  // Looks at the dirty bit without running a pass, which shows whether a notification reached the
  // editor at all.
  bool UpdatePending() const { return (editor->GetDirtyBits() & GLX::Core::Object::kDirtyUpdate) != 0; }

  MemoryBackEnd backEnd;
  Reference<GLX::Object, false> holder;
  Reference<Editor> editor;
  Reference<MemoryNode> root;
  // Plain pointers into root's tree that own nothing. Each is valid only while its parent's
  // children, or a reference taken by the test, keep the node alive.
  MemoryNode* a = nullptr;
  MemoryNode* a1 = nullptr;
  MemoryNode* b = nullptr;
  MemoryNode* c = nullptr;
  std::vector<Data::Dynamic*> selected;
};

TEST_F(PropertyEditorTest, TheEmptyEditorShowsNothingThroughTheNullBackEnd) {
  // This editor never gets SetData(), so its getters return the null interface's null object, and
  // a refresh has to cope with that too.
  Reference<Editor> empty(&static_cast<Editor&>(PropertyEditor::Create(false, false)));
  EXPECT_EQ(&empty->GetInterface(), &gNullInterface);
  EXPECT_EQ(&empty->GetData(), &gNullInterface.GetNull());
  EXPECT_EQ(&empty->GetFocus(), &gNullInterface.GetNull());
  GLX::Core::Object::Internal::Refresh(*empty);
  EXPECT_EQ(empty->GetTree().GetRoot().GetFirstNode(), nullptr);
  EXPECT_EQ(empty->GetAttributeList().GetLast(), nullptr);
  EXPECT_EQ(empty->GetNumListeners(), 0u);
}

TEST_F(PropertyEditorTest, TheEditorIsBuiltFromTheIDESheet) {
  EXPECT_TRUE(editor->IsA<PropertyEditor>());
  EXPECT_TRUE(editor->IsA<GLX::Split>());
  EXPECT_EQ(editor->GetBaseStyle().GetID(), Key32("PropertyEditor"));
  EXPECT_EQ(editor->GetTree().GetBaseStyle().GetID(), Key32("Nodes"));
  EXPECT_EQ(Text(editor->GetRootButton()), "Root");
  EXPECT_FLOAT_EQ(editor->GetSplitSize(editor->GetAttributePane()), 192.0f);
  EXPECT_TRUE(GLX::GetFlag(editor->GetAttributePane(), GLX::kResizeY, false));
  // Oldest first: the pane, the tree, the toolbar.
  GLX::Core::Object& node = *editor;
  EXPECT_EQ(node.GetLast(), &editor->GetAttributePane());
  EXPECT_EQ(node.GetLast()->GetPrevious(), &editor->GetTree());
}

TEST_F(PropertyEditorTest, SetDataShowsTheTreeFocusedOnTheOpenRoot) {
  EXPECT_EQ(backEnd.Calls("Prepare"), 1u);
  EXPECT_EQ(&editor->GetData(), root.Get());
  EXPECT_EQ(&editor->GetFocus(), root.Get());
  EXPECT_TRUE(editor->IsOpen(*root));
  EXPECT_EQ(DataOf(Shown()), (std::vector<Data::Dynamic*>{a, b, c}));
  Tree::Node& shownA = *Shown()[0];
  EXPECT_TRUE(shownA.IsOpen());
  EXPECT_EQ(DataOf(Shown(&shownA)), (std::vector<Data::Dynamic*>{a1}));
  // The leaf state marks nodes without children: a has a1, b has none.
  EXPECT_FALSE(shownA.CheckState(Editor::kLeafState.key));
  EXPECT_TRUE(Shown()[1]->CheckState(Editor::kLeafState.key));
  // The header: "id" as the text, "type" beside it.
  EXPECT_EQ(Text(shownA.GetHeader()), "a");
  EXPECT_EQ(Text(shownA.GetHeader(), Editor::kTypeLabelID), "Group");
  EXPECT_EQ(Listened(), (std::vector<MemoryNode*>{root.Get()}));
  EXPECT_TRUE(editor->GetTree().GetRoot().Selected());
}

TEST_F(PropertyEditorTest, SetDataAgainRebuildsTheTreeAndRefocusesTheRoot) {
  editor->SetFocus(*a1);
  const std::vector<Weak> before = Watch(Shown());
  selected.clear();
  editor->SetData(backEnd, *root);
  Pass();
  // The data is the same as before, yet no tree node is reused: SetData() starts from an empty
  // tree.
  for (const Weak& node : before) EXPECT_TRUE(Died(node));
  EXPECT_EQ(DataOf(Shown()), (std::vector<Data::Dynamic*>{a, b, c}));
  EXPECT_EQ(&editor->GetFocus(), root.Get());
  EXPECT_EQ(Listened(), (std::vector<MemoryNode*>{root.Get()}));
  // Only the first entry is checked, because with the focus on root each update raises the
  // selection again and the number of entries is not the point.
  ASSERT_FALSE(selected.empty());
  EXPECT_EQ(selected.front(), root.Get());
  EXPECT_EQ(backEnd.Calls("Prepare"), 2u);
}

TEST_F(PropertyEditorTest, AHeapRootLivesAsLongAsTheEditorShowsIt) {
  MemoryNode* raw = root.Get();
  // The editor now holds the only reference, hence the count of 1. After Clear() raw must not be
  // dereferenced.
  root = nullptr;
  EXPECT_EQ(&editor->GetData(), raw);
  EXPECT_EQ(raw->GetRetainCount(), 1u);
  editor->Clear();
  EXPECT_EQ(&editor->GetData(), &gNullInterface.GetNull());
}

TEST_F(PropertyEditorTest, ReorderedChildrenRebuildTheLevelAndKeepTheOpenState) {
  const std::vector<Weak> before = Watch(Shown());
  // The order goes from a, b, c to c, b, a. b keeps its index 1, but its tree node dies as well,
  // since a level whose order changed is rebuilt whole.
  std::swap(root->children[0], root->children[2]);
  root->Notify(Interface::kChanged);
  Pass();
  for (const Weak& node : before) EXPECT_TRUE(Died(node));
  EXPECT_EQ(DataOf(Shown()), (std::vector<Data::Dynamic*>{c, b, a}));
  Tree::Node& shownA = *Shown()[2];
  EXPECT_TRUE(shownA.IsOpen());
  EXPECT_TRUE(editor->IsOpen(*a));
  EXPECT_EQ(DataOf(Shown(&shownA)), (std::vector<Data::Dynamic*>{a1}));
}

TEST_F(PropertyEditorTest, AnAppendedChildRebuildsTheLevel) {
  // The first three children stay in place, and still their nodes are replaced. Only a removal at
  // the end keeps the nodes before it.
  const std::vector<Weak> before = Watch(Shown());
  MemoryNode& d = root->Add(MemoryNode::Make("Item", "d"));
  Pass();
  for (const Weak& node : before) EXPECT_TRUE(Died(node));
  EXPECT_EQ(DataOf(Shown()), (std::vector<Data::Dynamic*>{a, b, c, &d}));
}

TEST_F(PropertyEditorTest, TrailingRemovalRetiresOnlyTheSurplusNodes) {
  const std::vector<Tree::Node*> before = Shown();
  const std::vector<Weak> watched = Watch(before);
  root->children.pop_back();
  root->Notify(Interface::kChanged);
  Pass();
  EXPECT_EQ(Shown(), (std::vector<Tree::Node*>{before[0], before[1]}));
  // This must be an ASSERT: the next lines dereference before[2], which is allowed only while the
  // retiring node still exists.
  ASSERT_FALSE(Died(watched[2]));
  EXPECT_TRUE(GLX::HasExited(*before[2])) << "the surplus node leaves with its exit animation";
  EXPECT_EQ(editor->GetNodeData(*before[2]), nullptr);
}

TEST_F(PropertyEditorTest, ANodeLosingItsLastChildBecomesAClosedLeaf) {
  Tree::Node& shownA = *Shown()[0];
  Tree::Node& shownA1 = *Shown(&shownA)[0];
  a->children.clear();
  a->Notify(Interface::kChanged);
  // The focus is on root, so a has no listener and its own notification does not reach the editor.
  // This one schedules the update.
  root->Notify(Interface::kChanged);
  Pass();
  EXPECT_TRUE(shownA.CheckState(Editor::kLeafState.key));
  EXPECT_FALSE(editor->IsOpen(*a)) << "the open flag leaves the data";
  EXPECT_FALSE(shownA.IsOpen());
  EXPECT_TRUE(GLX::HasExited(shownA1));
  EXPECT_EQ(Shown()[0], &shownA);
}

TEST_F(PropertyEditorTest, RemovingTheFocusedNodeMovesTheFocusToTheRoot) {
  editor->SetFocus(*a1);
  EXPECT_EQ(&editor->GetFocus(), a1);
  a->children.clear();  // a1 dies: its handle falls back
  // With a1 focused, a lies on the focus path and is listened to, so the editor hears this without
  // a notification from root.
  a->Notify(Interface::kChanged);
  Pass();
  EXPECT_EQ(&editor->GetFocus(), root.Get());
  EXPECT_TRUE(editor->GetTree().GetRoot().Selected());
}

TEST_F(PropertyEditorTest, AnUnreachableFocusMovesToTheRoot) {
  // The extra reference keeps b alive after it leaves the tree. The focus therefore moves because
  // b can no longer be reached from root, not because its handle fell back.
  Reference<MemoryNode> kept(b);
  editor->SetFocus(*b);
  root->children.erase(root->children.begin() + 1);
  root->Notify(Interface::kChanged);
  Pass();
  EXPECT_EQ(&editor->GetFocus(), root.Get());
}

TEST_F(PropertyEditorTest, ListenersWatchExactlyTheFocusPath) {
  editor->SetFocus(*a1);
  EXPECT_EQ(Listened(), (std::vector<MemoryNode*>{root.Get(), a, a1}));
  EXPECT_EQ(editor->GetNumListeners(), 3u);
  // SetFocus() sets up its listeners at once and leaves no update pending, so a dirty bit seen
  // later can come only from the notifications below.
  EXPECT_FALSE(UpdatePending());
  b->Notify(Interface::kChanged);
  EXPECT_FALSE(UpdatePending()) << "b is off the path";
  a->Notify(Interface::kEncoding);
  EXPECT_FALSE(UpdatePending()) << "an encoding changes nothing";
  a->Notify(Interface::kReplaced);
  EXPECT_TRUE(UpdatePending());
  Pass();
  editor->SetFocus(*c);
  EXPECT_EQ(Listened(), (std::vector<MemoryNode*>{root.Get(), c}));
}

TEST_F(PropertyEditorTest, FocusingANodeOpensItsAncestorsAndRevealsIt) {
  MemoryNode& deep = a1->Add(MemoryNode::Make("Leaf", "deep"));
  Pass();
  EXPECT_FALSE(editor->IsOpen(*a1));
  editor->SetFocus(deep);
  EXPECT_TRUE(editor->IsOpen(*a1));
  // No pass runs after SetFocus(), so the opened levels must already have their tree nodes here.
  Tree::Node& shownA1 = *Shown(Shown()[0])[0];
  EXPECT_TRUE(shownA1.IsOpen());
  ASSERT_EQ(Shown(&shownA1).size(), 1u);
  EXPECT_TRUE(Shown(&shownA1)[0]->Selected());
  EXPECT_EQ(editor->GetTree().GetSelection().GetSize(), 1u);
}

TEST_F(PropertyEditorTest, SelectNodeIsRaisedPerFocusChangeAndNeverFedBackWhileBusy) {
  // The focus has to be off root for this test, because a focused root raises a selection on each
  // update and the list would not stay empty.
  editor->SetFocus(*b);
  selected.clear();
  // A refresh selects the focus's tree node itself: no focus change follows.
  b->Set(Interface::kCString, "id", "b2");
  root->Notify(Interface::kChanged);
  Pass();
  EXPECT_TRUE(selected.empty());
  EXPECT_EQ(&editor->GetFocus(), b);
  // The user's selection is a focus change.
  ASSERT_TRUE(Shown()[2]->Select(false));
  EXPECT_EQ(selected, (std::vector<Data::Dynamic*>{c}));
  EXPECT_EQ(&editor->GetFocus(), c);
}

TEST_F(PropertyEditorTest, WhileTheRootHasTheFocusEveryUpdateFocusesItAgain) {
  selected.clear();
  editor->Update();
  Pass();
  EXPECT_EQ(selected, (std::vector<Data::Dynamic*>{root.Get()}));
  // Focusing the root again replaces its listener instead of adding a second one.
  EXPECT_EQ(editor->GetNumListeners(), 1u);
}

// Drives the tree nodes and the "Root" button as a user would, and checks that the focus and the
// open flag kept with the data follow.
TEST_F(PropertyEditorTest, TheTreesNavigationMovesTheFocus) {
  Tree::Node& shownA = *Shown()[0];
  ASSERT_TRUE(Shown()[1]->Select(false));
  EXPECT_EQ(&editor->GetFocus(), b);
  Shown()[1]->Deselect();
  EXPECT_EQ(&editor->GetFocus(), root.Get()) << "deselecting the focus focuses the root";
  ASSERT_TRUE(shownA.Select(false));
  shownA.Close(false);
  EXPECT_FALSE(editor->IsOpen(*a));
  shownA.Open(false, false);
  EXPECT_TRUE(editor->IsOpen(*a));
  EXPECT_TRUE(shownA.IsOpen());
  // A leaf does not open.
  Tree::Node& shownB = *Shown()[1];
  ASSERT_TRUE(shownB.Select(false));
  shownB.Open(false, false);
  EXPECT_FALSE(shownB.IsOpen());
  // "Root" focuses the root.
  GLX::Event::Emit(editor->GetRootButton(), GLX::MsgID::kMouseDown, Data::Dynamic());
  EXPECT_EQ(&editor->GetFocus(), root.Get());
}

TEST_F(PropertyEditorTest, RowsFollowTheAttributesAndAreRecycledByTypeAndName) {
  a->Set(Interface::kUInt8, "size", std::string("\x03", 1));
  // Two attributes may share a name if their types differ; each gets its own row. The bytes 01 01
  // read as 1 + 256 = 257.
  a->Set(Interface::kUInt16, "size", std::string("\x01\x01", 2));
  editor->SetFocus(*a);
  std::vector<Editor::Attribute*> rows = Rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(RowText(*rows[0]), "type=Group:CString");
  EXPECT_EQ(RowText(*rows[1]), "id=a:CString");
  EXPECT_EQ(RowText(*rows[2]), "size=3:UInt8");
  EXPECT_EQ(RowText(*rows[3]), "size=257:UInt16");
  EXPECT_EQ(rows[2]->GetTag(), Editor::Attribute::TagOf(Interface::kUInt8, CStringView("size", 4)));
  Weak idRow(static_cast<GLX::Core::Object*>(rows[1]));
  Weak u16Row(static_cast<GLX::Core::Object*>(rows[3]));

  // The value of one changes, another changes type, the first goes.
  a->Set(Interface::kCString, "id", "a-2");
  // The attributes are type, id, size (UInt8) and size (UInt16), so index 3 is the last one. It is
  // changed before the erase below, which moves it to index 2, where rows[2] then shows the bytes
  // 1, 0, 0, 0 as 1.
  a->attributes[3].type = Interface::kUInt32;
  a->attributes[3].value = {1, 0, 0, 0};
  a->attributes.erase(a->attributes.begin());
  a->Notify(Interface::kChanged);
  Pass();
  rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], static_cast<GLX::Core::Object*>(idRow.Get())) << "an unchanged (type, name) keeps its row";
  EXPECT_EQ(RowText(*rows[0]), "id=a-2:CString");
  EXPECT_EQ(RowText(*rows[2]), "size=1:UInt32");
  EXPECT_TRUE(Died(u16Row)) << "a new type is a new row";
}

TEST_F(PropertyEditorTest, RowTextsShowUTF8AndTypesOutsideTheTable) {
  b->Set(Interface::kCString, "name", "caf\xc3\xa9");
  // Type 12 has no name in the table, so the row shows the number itself, and the value as hex
  // digits: the byte 0xab becomes "ab".
  b->Set(static_cast<Interface::Type>(12), "odd", std::string("\xab", 1));
  editor->SetFocus(*b);
  const std::vector<Editor::Attribute*> rows = Rows();
  ASSERT_EQ(rows.size(), 4u);
  // The two UTF-8 bytes c3 a9 must arrive as one wide character, which Text() would cut down.
  EXPECT_EQ(std::wstring(GLX::GetText(rows[2]->GetValueLabel(), Key32()).GetData()), L"caf\u00e9");
  EXPECT_EQ(RowText(*rows[3]), "odd=ab:12");
}

TEST_F(PropertyEditorTest, ATreeNodeWhoseDataDiedShowsNothingAndDoesNothing) {
  Tree::Node& shownA1 = *Shown(Shown()[0])[0];
  Reference<MemoryNode> gone(a1);
  a->children.clear();
  // The last reference goes here and neither Notify() nor Pass() follows, so the tree still shows
  // a node whose data is gone. Selecting it must leave the focus alone.
  gone = nullptr;
  EXPECT_EQ(editor->GetNodeData(shownA1), nullptr);
  const Data::Dynamic& focus = editor->GetFocus();
  shownA1.Select(false);
  EXPECT_EQ(&editor->GetFocus(), &focus);
}

TEST_F(PropertyEditorTest, OneDataNodeIsShownByOneTreeNodeOnly) {
  // Both handles use the same key, so they compete for one token on the data node, and the later
  // Set() wins.
  Editor::WeakHandle first(Key32(), gNullInterface.GetNull());
  Editor::WeakHandle second(Key32(), gNullInterface.GetNull());
  Reference<MemoryNode> node = MemoryNode::Make("", "");
  first.Set(gNullInterface.GetNull(), *node);
  EXPECT_TRUE(first.IsValid());
  second.Set(gNullInterface.GetNull(), *node);
  EXPECT_FALSE(first.IsValid()) << "the second handle's token took the first one's place";
  EXPECT_EQ(&second.Get(), node.Get());
  node = nullptr;
  EXPECT_FALSE(second.IsValid()) << "a dying node points its handle back at the fallback";
}

TEST_F(PropertyEditorTest, TheLayoutRoundTripsAndAStateWithoutItKeepsTheSize) {
  editor->SetSplitSize(editor->GetAttributePane(), 250.0f);
  Array<unsigned char> bytes;
  Data::Encoder encoder(bytes);
  editor->Encode(encoder);
  // Moving the size away from 250 first proves that Decode() brings it back.
  editor->SetSplitSize(editor->GetAttributePane(), 100.0f);
  Data::Decoder decoder(bytes.GetView());
  editor->Decode(decoder);
  EXPECT_FLOAT_EQ(editor->GetSplitSize(editor->GetAttributePane()), 250.0f);

  // An empty property set still encodes to a readable state, but one without a layout entry.
  // Decoding it must leave the 250 from the step above, not reset the pane to a default.
  File::PropertySet empty(File::ibinary);
  Array<unsigned char> none;
  Data::Encoder noneEncoder(none);
  empty.Encode(noneEncoder);
  Data::Decoder noneDecoder(none.GetView());
  editor->Decode(noneDecoder);
  EXPECT_FLOAT_EQ(editor->GetSplitSize(editor->GetAttributePane()), 250.0f);
}

}  // namespace
}  // namespace Vantor::IDE::Detail
