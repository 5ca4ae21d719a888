#include "framework/core/Address.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/MsgType.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/Tree.h"
#include "framework/gui/widgets/TreeMessages.h"
#include "framework/gui/widgets/tests/SplitPanes.h"
#include "framework/gui/widgets/tests/linux/GuiWindowFixture.h"

#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

// A tree in a window of the X11 layer: xdotool presses node headers and
// types keys (Alt plays Option, Control Command, Super Control); the owner
// writes down every tree message and every key the tree passes on, and
// answers the requests. Escape, which the tree does not take, ends each case.
//
//   root (never shown)
//   ├ a  open     rows 0-19
//   │ ├ a1               20
//   │ └ a2  closed       40
//   │   └ a2x
//   ├ b                  60
//   └ c  closed          80
//     └ c1

namespace Vantor::GLX {
namespace {

constexpr float kRow = 20;

/// Node styles whose headers are one row tall.
struct RowStyle {
  RowStyle() {
    Testing::PutNumbers(*header, "size", {10, kRow});
    Store(*item, "header", header);
    Store(*tree, "item", item);
  }
  static void Store(Style& parent, const char* id, const Reference<Style>& child) {
    Reference<Vantor::Object> stored(*child);
    parent.OnStoreObject(Address::Of<Style>(Key32(id)), stored);
  }
  Reference<Style> tree = Testing::MakeStyle();
  Reference<Style> item = Testing::MakeStyle();
  Reference<Style> header = Testing::MakeStyle();
};

/// The tree of the drawing above, its owner and the log.
class TreeWindowTest : public Testing::GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // On a loaded machine xdotool may hold a key past the repeat delay, and
    // every repeat would step the selection again.
    XKeyboardControl control{};
    control.auto_repeat_mode = AutoRepeatModeOff;
    XChangeKeyboardControl(mPeer, KBAutoRepeatMode, &control);
    XSync(mPeer, False);
    owner = new (Vantor::Heap{}) Testing::Holder();
    Listen();
    Show(*owner);
    tree = new (Vantor::Heap{}) Tree();  // held by the owner
    tree->SetStyle(*style->tree);
    tree->SetParent(*owner);
    tree->Core::Object::SetRect({0, 0, 300, 200});
    names[&tree->GetRoot()] = "root";
  }
  void TearDown() override {
    tree = nullptr;
    owner = nullptr;
    style.reset();
    GuiWindowTest::TearDown();
  }

  Tree::Node& Add(Tree::Node& parent, const std::string& name) {
    Tree::Node& node = parent.AddNode();
    names[&node] = name;
    byName[name] = &node;
    return node;
  }
  void Write(const std::string& entry) { log += (log.empty() ? "" : " ") + entry; }
  std::string Name(const Tree::Node& node) const {
    const auto found = names.find(&node);
    return found == names.end() ? "?" : found->second;
  }
  /// Whether the case's answers hold the token, whole.
  bool Says(const std::string& token) const {
    return (" " + refuse + " ").find(" " + token + " ") != std::string::npos;
  }
  bool Refused(char kind, const Tree::Node& node) const {
    return Says(std::string(1, kind) + ":" + Name(node)) || Says(std::string(1, kind) + ":*");
  }
  bool Destroys(char kind, const Tree::Node& node) const { return Says(std::string(1, kind) + "!" + Name(node)); }

  template <class M>
  void Answer(char kind) {
    SetDelegate<M>(*owner, [this, kind](Object&, M& msg) {
      Write(std::string(1, kind) + ":" + Name(msg.GetNode()));
      if (Refused(kind, msg.GetNode())) msg.SetAllow(false);
      if (Destroys(kind, msg.GetNode())) msg.GetNode().Detach();
      return true;
    });
  }
  void Listen() {
    Answer<NodeSelectMsg>('S');
    Answer<NodeDeselectMsg>('D');
    Answer<NodeOpenMsg>('O');
    Answer<NodeCloseMsg>('C');
    SetDelegate<NodeRequestRemoveMsg>(*owner, [this](Object&, NodeRequestRemoveMsg& msg) {
      Write("R:" + Name(msg.GetNode()));
      if (Destroys('R', msg.GetNode())) msg.GetNode().Detach();
      return true;
    });
    SetDelegate<NodeRequestInsertMsg>(*owner, [this](Object&, NodeRequestInsertMsg& msg) {
      return Write("I:" + Name(msg.GetNode()) + (msg.IsAfter() ? ">" : "<") + Name(msg.GetSource())), true;
    });
    // A modifier's own key comes as key code 0.
    owner->SetHandler(MsgID::kKeyDown, [this](Object&, Msg& msg) {
      if (IsKey(msg, MsgID::kKeyDown) != System::kKeyNone) Write("K");
      return true;
    });
  }

  /// A key (xdotool's names) or "click NAME" on a node's header.
  bool Play(const std::string& gesture) {
    if (gesture.rfind("click ", 0) != 0) return XDoTool({"key", gesture});
    const Label& header = byName.at(gesture.substr(6))->GetHeader();
    const Rect box = GetAbsRect(header);
    return ClickOn(header, static_cast<int>(box.x + box.width / 2), static_cast<int>(box.y + box.height / 2));
  }
  /// Types Escape and waits for the owner to see it.
  bool Finish(const std::string& expected) {
    if (!XDoTool({"key", "Escape"})) return false;
    return RunUntil([&] { return log.size() >= expected.size() && !log.empty() && log.back() == 'K'; });
  }

  /// The names of the nodes for which has holds, in display order with the
  /// root first (closed nodes' children included).
  template <class Has>
  std::string Listed(const Has& has) const {
    std::string listed;
    std::vector<const Tree::Node*> pending{&tree->GetRoot()};
    while (!pending.empty()) {
      const Tree::Node* node = pending.back();
      pending.pop_back();
      if (has(*node)) listed += (listed.empty() ? "" : " ") + Name(*node);
      std::vector<const Tree::Node*> children;
      for (const Tree::Node* child = node->GetFirstNode(); child; child = child->GetNextNode()) children.push_back(child);
      pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return listed;
  }
  std::string Selection() const {
    std::string listed;
    for (const Tree::Node* node : tree->GetSelection()) listed += (listed.empty() ? "" : " ") + Name(*node);
    return listed;
  }

  /// Let go before the library.
  std::unique_ptr<RowStyle> style = std::make_unique<RowStyle>();
  Reference<Object, false> owner;
  Tree* tree = nullptr;
  std::map<const Tree::Node*, std::string> names;
  std::map<std::string, Tree::Node*> byName;
  std::string refuse;
  std::string log;
};

struct KeyCase {
  const char* name;
  /// Selected in this order before the case (the first alone); empty keeps
  /// the root, "-" selects nothing.
  std::vector<const char*> before;
  /// Refused requests: "S:b" refuses NodeSelect for b, "O:*" every NodeOpen;
  /// "O!c" destroys c while its NodeOpen is asked, "R!a" while its removal
  /// is (run under the address sanitizer).
  const char* refuse;
  std::vector<const char*> gestures;
  /// S select, D deselect, O open, C close, R remove, I insert (node < or >
  /// source), K a key the tree passed on.
  const char* log;
  const char* selection;
  /// The nodes showing "selected" and the open ones, in display order.
  const char* selected;
  const char* open;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class TreeOnXServerTest : public TreeWindowTest, public ::testing::WithParamInterface<KeyCase> {
 protected:
  void SetUp() override {
    TreeWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Tree::Node& root = tree->GetRoot();
    Tree::Node& a = Add(root, "a");
    Add(a, "a1");
    Add(Add(a, "a2"), "a2x");
    Add(root, "b");
    Add(Add(root, "c"), "c1");
    a.Open(false, false);
    ASSERT_TRUE(root.Select(false));
    ASSERT_TRUE(RunUntil([&] { return GetAbsRect(byName["c"]->GetHeader()).y == 4 * kRow; })) << "laid out";
    Core::desktop->SetFocus(*tree);
  }
};

TEST_P(TreeOnXServerTest, PressesAndKeysAskTheOwnerAndMoveTheSelection) {
  const KeyCase& c = GetParam();
  if (!c.before.empty() && std::string(c.before[0]) == "-") tree->SelectNone();
  for (unsigned int i = 0; i < c.before.size() && std::string(c.before[0]) != "-"; ++i)
    ASSERT_TRUE(byName.at(c.before[i])->Select(i > 0));
  refuse = c.refuse;
  log.clear();
  for (const char* gesture : c.gestures) ASSERT_TRUE(Play(gesture)) << gesture;
  const std::string expected = std::string(c.log) + (*c.log ? " K" : "K");
  ASSERT_TRUE(Finish(expected)) << log;
  EXPECT_EQ(log, expected);
  EXPECT_EQ(Selection(), c.selection);
  EXPECT_EQ(Listed([](const Tree::Node& node) { return node.Selected(); }), c.selected);
  EXPECT_EQ(Listed([](const Tree::Node& node) { return node.IsOpen(); }), c.open);
  EXPECT_EQ(&tree->GetContent().GetParent(), &tree->GetBody()) << "the nodes stay in the view port";
}

const KeyCase kKeyCases[] = {
    // Presses on headers.
    {"APressSelectsAndASecondOpens", {"b"}, "", {"click c", "click c"}, "S:c D:b O:c", "c", "c", "root a c"},
    {"APressOnASelectedOpenNodeCloses", {"a"}, "", {"click a"}, "C:a", "a", "a", "root"},
    {"ARefusedOpenLeavesTheNodeClosed", {"c"}, "O:*", {"click c"}, "O:c", "c", "c", "root a"},
    {"ARefusedSelectionOpensNothing", {"b"}, "S:c", {"click c", "click c"}, "S:c S:c", "b", "b", "root a"},
    // Stepping in display order.
    {"DownFromTheRootSelectsTheFirstNode", {}, "", {"Down"}, "D:root S:a", "a", "a", "root a"},
    {"DownDescendsIntoAnOpenNode", {"a"}, "", {"Down"}, "D:a S:a1", "a1", "a1", "root a"},
    {"DownSkipsARefusalAndClimbsOut", {"a1"}, "S:a2", {"Down"}, "D:a1 S:a2 S:b", "b", "b", "root a"},
    {"DownOnTheLastWrapsToTheFirst", {"c"}, "", {"Down"}, "D:c S:a", "a", "a", "root a"},
    {"UpOnTheFirstWrapsToTheDeepestLastInsideClosedNodes", {"a"}, "", {"Up"}, "D:a S:c1", "c1", "c1", "root a"},
    {"UpNeverDescendsIntoAnOpenPreviousSibling", {"b"}, "", {"Up"}, "D:b S:a", "a", "a", "root a"},
    {"UpFromAFirstChildSelectsItsParent", {"a1"}, "", {"Up"}, "D:a1 S:a", "a", "a", "root a"},
    {"ControlIsIgnored", {"a"}, "", {"super+Down"}, "D:a S:a1", "a1", "a1", "root a"},
    // Left, Right and Return.
    {"LeftClosesAnOpenNode", {"a"}, "", {"Left"}, "C:a", "a", "a", "root"},
    {"LeftOnAClosedTopLevelNodeSelectsNothing", {"b"}, "", {"Left"}, "D:b", "", "", "root a"},
    {"LeftOnAChildSelectsItsParent", {"a1"}, "", {"Left"}, "D:a1 S:a", "a", "a", "root a"},
    {"LeftOnTheRootDoesNothing", {}, "", {"Left"}, "", "root", "root", "root a"},
    {"RightOpensTheCurrentNode", {"c"}, "", {"Right"}, "O:c", "c", "c", "root a c"},
    {"ReturnClosesAnOpenNode", {"a"}, "", {"Return"}, "C:a", "a", "a", "root"},
    {"ReturnOpensAClosedNode", {"a2"}, "", {"Return"}, "O:a2", "a2", "a2", "root a a2"},
    {"ARefusedCloseLeavesTheNodeOpen", {"a"}, "C:a", {"Return"}, "C:a", "a", "a", "root a"},
    // Return on the root used to close it, which took every node out of the view port.
    {"ReturnLeavesTheRootOpen", {}, "", {"Return"}, "", "root", "root", "root a"},
    // Requests the owner carries out.
    {"BackspaceAsksToRemoveEverySelectedNodeTheLastFirst", {"a1", "b", "c"}, "", {"BackSpace"}, "R:c R:b R:a1",
     "a1 b c", "a1 b c", "root a"},
    {"DeleteAsksToo", {"b"}, "", {"Delete"}, "R:b", "b", "b", "root a"},
    {"OptionUpAsksToMoveBeforeThePreviousSibling", {"b"}, "", {"alt+Up"}, "I:b<a", "b", "b", "root a"},
    {"OptionDownAsksToMoveAfterTheNextSibling", {"b"}, "", {"alt+Down"}, "I:b>c", "b", "b", "root a"},
    {"OptionUpOnAFirstChildIsTakenAndAsksNothing", {"a1"}, "", {"alt+Up"}, "", "a1", "a1", "root a"},
    {"KeysWithNothingSelectedAreTakenAndDoNothing", {"-"}, "", {"Return", "Left", "Right", "alt+Down", "BackSpace"},
     "", "", "", "root a"},
    // Everything else goes on to the view port.
    {"CommandDownIsPassedOn", {"a"}, "", {"ctrl+Down"}, "K", "a", "a", "root a"},
    {"ShiftUpIsPassedOn", {"a"}, "", {"shift+Up"}, "K", "a", "a", "root a"},
    // A refused deselection used to leave the node "selected" but out of the selection.
    {"ARefusedDeselectionKeepsTheNodeInTheSelection", {"a"}, "D:a", {"Down"}, "D:a S:a1 D:a", "a a1", "a a1",
     "root a"},
    // Nodes the owner destroys while it is asked.
    {"ANodeDestroyedWhileItsOpeningIsAskedIsLeftAlone", {"c"}, "O!c", {"click c"}, "O:c", "", "", "root a"},
    {"ANodeDestroyedWhileItsClosingIsAskedIsLeftAlone", {"a"}, "C!a", {"Return"}, "C:a", "", "", "root"},
    {"ANodeDestroyedAsItIsSteppedToEndsTheStepAtTheTop", {"a1"}, "S!a2", {"Down"}, "D:a1 S:a2 S:a", "a", "a",
     "root a"},
    {"ANodeRemovedWithItsParentIsNotAskedAbout", {"a1", "a"}, "R!a", {"BackSpace"}, "R:a", "", "", "root"},
    {"ARefusedDeselectionLeavesTheNodeCurrent", {"b"}, "D:b", {"Left", "Return"}, "D:b O:b", "b", "b", "root a b"},
};

INSTANTIATE_TEST_SUITE_P(Tree, TreeOnXServerTest, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

/// Twenty top-level nodes, one row each: 400 of content in a 200 view.
/// The last row in view, n9, holds five closed children.
class TreeRevealOnXServerTest : public TreeWindowTest {
 protected:
  void SetUp() override {
    TreeWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (int i = 0; i < 20; ++i) Add(tree->GetRoot(), "n" + std::to_string(i));
    for (int i = 0; i < 5; ++i) Add(*byName["n9"], "n9." + std::to_string(i));
    // Under load the window reaches its size some frames after the content.
    ASSERT_TRUE(RunUntil([&] {
      return tree->GetView().GetMaxRange().height == 20 * kRow && tree->GetView().GetViewRange().height == 10 * kRow;
    })) << "laid out";
    Core::desktop->SetFocus(*tree);
  }
  bool ScrolledTo(float offset) {
    return RunUntil([&] { return tree->GetView().GetOffset().y == offset; });
  }
};

TEST_F(TreeRevealOnXServerTest, SteppingScrollsWithOneHeaderOfContextToSpare) {
  ASSERT_TRUE(byName["n9"]->Select(false));
  ASSERT_TRUE(Play("Down"));
  EXPECT_TRUE(ScrolledTo(2 * kRow)) << "n10 ends at 220: one row of context below it";
  ASSERT_TRUE(Play("Up"));
  RunFor(300);
  EXPECT_EQ(tree->GetView().GetOffset().y, 2 * kRow) << "n9 shows already";
  ASSERT_TRUE(byName["n3"]->Select(false));
  ASSERT_TRUE(Play("Up"));
  EXPECT_TRUE(ScrolledTo(kRow)) << "n2 starts at the near edge: the row above it comes in";
  ASSERT_TRUE(byName["n0"]->Select(false));
  ASSERT_TRUE(Play("Up"));
  EXPECT_TRUE(ScrolledTo(10 * kRow)) << "wrapped to n19, at the end";
}

TEST_F(TreeRevealOnXServerTest, TheSecondPressOpensWithTheEntryAndScrollsTheWholeNodeIntoView) {
  ASSERT_TRUE(Play("click n9"));
  ASSERT_TRUE(RunUntil([&] { return byName["n9"]->Selected(); }));
  EXPECT_FALSE(byName["n9"]->IsOpen()) << "the first press only selects";
  ASSERT_TRUE(Play("click n9"));
  ASSERT_TRUE(RunUntil([&] { return byName["n9"]->IsOpen(); }));
  EXPECT_TRUE(byName["n9"]->GetBody().CheckState(kEntering)) << "animated";
  EXPECT_TRUE(ScrolledTo(5 * kRow)) << "open, n9 spans 180 to 300, which ends at the far edge";
}

}  // namespace
}  // namespace Vantor::GLX
