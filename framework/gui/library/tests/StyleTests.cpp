/*
 * Checks how a style tree behaves when it is filled by storing objects into it: a stored style
 * becomes a child, a resource block is built or dropped, the inherit key runs a directive, and
 * other objects become values. Tests build a small tree through the fixture's helpers and read it
 * back through queries, child lists and resource searches. The numbers in a tree mostly differ
 * from style to style, so an answer from the wrong style shows as a wrong number. A store takes
 * effect at once, so the order of the statements that build a tree is part of what is tested,
 * above all for inherit.
 */
#include "framework/gui/library/Style.h"

#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleTesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

using KeyBox = ObjectOf<Key32>;
using KeyArray = ObjectOf<Array<Key32>>;
using FloatArray = ObjectOf<Array<float>>;
using Text = ObjectOf<CString>;

/// Style trees built by storing, while the GUI library (and so the null
/// style) lives.
class StyleTest : public LibraryTest {
 protected:
  void SetUp() override { mLibrary = &Aquire(); }
  void TearDown() override { mLibrary = nullptr; }

  // Both kinds get scale 1. The result comes back in a reference, so the caller has to hold it or
  // store it in a parent before that reference ends.
  static Reference<Style> Make(const char* id, bool state = false) {
    if (state) return Style::CreateState(1.0f, Key32(id));
    return Reference<Style>(new (Vantor::Heap{}) Style(1.0f, Key32(id)));
  }
  /// child stored in parent under key; returns child.
  static Style& Add(Style& parent, const char* key, Style& child) {
    // OnStoreObject takes a reference, so the style is wrapped in one first. The key in the
    // address becomes the id of the child, whatever id it had before.
    Reference<Vantor::Object> stored(child);
    parent.OnStoreObject(Address::Of<Style>(Key32(key)), stored);
    return child;
  }
  static Style& AddNew(Style& parent, const char* key, bool state = false) {
    // The temporary from Make lives to the end of the full expression, so the parent has its own
    // hold on the style before the temporary lets go. The returned reference is good for as long
    // as a parent keeps the child.
    return Add(parent, key, *Make(key, state));
  }
  /// A one-element float array under key.
  static void SetNumber(Style& style, const char* key, float value) {
    Store(style, key, *new (Vantor::Heap{}) FloatArray(Array<float>{value}));
  }
  // Takes a fresh object straight from new: the local reference owns it during the call, so an
  // object the style does not keep goes away at the end.
  static void Store(Style& style, const char* key, Vantor::Object& value) {
    Reference<Vantor::Object> stored(value);
    // The type in the address comes from the object itself and not from a template argument, so
    // one helper stores boxes and fonts alike.
    style.OnStoreObject(Address(value.GetClass().GetTypeIndex(), Key32(key)), stored);
  }
  // The names form one path, outermost style first. Storing it is what runs the directive, so the
  // base has to be in the tree by then.
  static void Inherit(Style& style, const std::vector<const char*>& path) {
    Array<Key32> keys;
    for (const char* name : path) keys.Append(Key32(name));
    Store(style, "inherit", *new (Vantor::Heap{}) KeyArray(std::move(keys)));
  }
  // Gives -1 when the key has no float array or one whose length is not 1. The tests store no
  // negative numbers, so -1 in a case table means that nothing was found.
  static float Number(Style& style, const char* key) {
    const std::vector<float> values = Floats(style, key);
    return values.size() == 1 ? values[0] : -1;
  }

  // Swaps the builder of "Font" blocks and the first resource type id for the length of a test;
  // its destructor puts the earlier ones back for whatever runs next.
  StandInResources mResources;
  Reference<Library, false> mLibrary;
};

TEST_F(StyleTest, AStoredStyleBecomesTheLastChildUnderItsKeyAndMovesWhenStoredAgain) {
  Reference<Style> root = Make("root");
  Style& a = AddNew(*root, "a");
  AddNew(*root, "b");
  EXPECT_EQ(ChildIds(*root), KeysOf({"a", "b"}));
  EXPECT_EQ(root->GetSize(), 0u) << "children are not values";
  EXPECT_EQ(a.GetParent(), root.Get());

  // The style is a child already, so this store takes it out of its place and appends it: [a, b]
  // becomes [b, c], still two children.
  Add(*root, "c", a);
  EXPECT_EQ(ChildIds(*root), KeysOf({"b", "c"})) << "moved to the end, with the new key as its id";
  EXPECT_EQ(root->GetCount(), 2u);
}

TEST_F(StyleTest, AStyleStoredElsewhereLeavesItsOldParent) {
  Reference<Style> first = Make("first");
  Reference<Style> second = Make("second");
  Reference<Style> child = Make("child");
  Add(*first, "child", *child);
  // The store has to unlink the child from first as well as link it into second. If both parents
  // kept it, the retain count below would be 3.
  Add(*second, "moved", *child);
  EXPECT_TRUE(ChildIds(*first).empty());
  EXPECT_EQ(ChildIds(*second), KeysOf({"moved"}));
  EXPECT_EQ(child->GetRetainCount(), 2u) << "held by the test and its one parent";
}

TEST_F(StyleTest, AStyleStoredUnderItselfOrItsDescendantIsRefused) {
  Reference<Style> root = Make("root");
  Style& child = AddNew(*root, "child");
  // Either store would close a ring in the tree, and a walk up the parents could then go round
  // without end. A refused store leaves the parent pointers and the child list as they were.
  Add(child, "loop", *root);
  Add(child, "self", child);
  EXPECT_EQ(root->GetParent(), nullptr);
  EXPECT_EQ(child.GetParent(), root.Get());
  EXPECT_TRUE(ChildIds(child).empty());
}

TEST_F(StyleTest, QueryChildByIdAnswersTheFirstOfEqualIdsOrTheFallback) {
  Reference<Style> root = Make("root");
  Style& first = AddNew(*root, "twin");
  AddNew(*root, "other");
  AddNew(*root, "twin");
  Reference<Style> fallback = Make("fallback");
  // The search goes in list order and stops at the first match. It answers by reference, with the
  // caller's fallback standing for "not found", so there is no null to test for.
  EXPECT_EQ(&root->QueryChildByID(Key32("twin"), *fallback), &first);
  EXPECT_EQ(&root->QueryChildByID(Key32("root"), *fallback), fallback.Get()) << "a plain style is not its own child";
  EXPECT_EQ(&root->QueryChildByID(Key32("none"), *fallback), fallback.Get());
}

TEST_F(StyleTest, AStateStyleAnswersWhatItLacksFromItsParentAndAPlainOneDoesNot) {
  Reference<Style> root = Make("root");
  SetNumber(*root, "opacity", 0.35f);
  SetNumber(*root, "size", 32);
  // A plain text under the compiled style's key is enough to see whether hover would look there in
  // its parent.
  Store(*root, "CStyle", *new (Vantor::Heap{}) Text(CString("compiled")));
  Style& hover = AddNew(*root, "hover", true);
  SetNumber(hover, "opacity", 0.5f);
  Style& plain = AddNew(*root, "plain");
  Style& nested = AddNew(hover, "pressed", true);

  struct Case {
    Style* style;
    const char* key;
    float expected;
  };
  // A query climbs until a style answers: nested gets 0.5 from hover before root's 0.35 is
  // reached, and size 32 by way of hover from root.
  const Case cases[] = {{&hover, "opacity", 0.5f},
                        {&hover, "size", 32},
                        {&plain, "size", -1},
                        {&nested, "size", 32},
                        {&nested, "opacity", 0.5f}};
  for (const Case& c : cases) EXPECT_EQ(Number(*c.style, c.key), c.expected) << c.key;
  Vantor::Object* compiled = nullptr;
  hover.OnQueryObject(Address::Of<Text>(Style::kCompiledStyleKey), compiled);
  EXPECT_EQ(compiled, nullptr) << "each state compiles its own style";
  EXPECT_TRUE(hover.IsState());
  EXPECT_FALSE(plain.IsState());
}

TEST_F(StyleTest, AStateStyleLooksForAChildInItselfThenItsParents) {
  // The tree is root: [icon: [hover: [own]], sibling], where hover is the one state style.
  Reference<Style> root = Make("root");
  Style& icon = AddNew(*root, "icon");
  AddNew(*root, "sibling");
  Style& hover = AddNew(icon, "hover", true);
  Style& own = AddNew(hover, "own");
  Reference<Style> fallback = Make("fallback");
  Reference<Style> orphan = Make("orphan", true);

  // The search goes from hover to icon and ends there, so a child of root stays out of reach. A
  // state without a parent goes straight to the fallback.
  EXPECT_EQ(&hover.QueryChildByID(Key32("own"), *fallback), &own);
  EXPECT_EQ(&hover.QueryChildByID(Key32("hover"), *fallback), &hover) << "its own id";
  EXPECT_EQ(&hover.QueryChildByID(Key32("sibling"), *fallback), fallback.Get())
      << "the parent is plain: only its own children";
  EXPECT_EQ(&icon.QueryChildByID(Key32("sibling"), *fallback), fallback.Get());
  EXPECT_EQ(&orphan->QueryChildByID(Key32("x"), *fallback), fallback.Get());
}

TEST_F(StyleTest, CloneSharesTheValuesWithoutTheCompiledStyleAndClonesTheChildren) {
  // Scale 2 and the state kind differ from what Make gives by default, so a clone that lost either
  // would show.
  Reference<Style> source = Style::CreateState(2.0f, Key32("source"));
  SetNumber(*source, "size", 32);
  Store(*source, "CStyle", *new (Vantor::Heap{}) Text(CString("compiled")));
  Style& child = AddNew(*source, "child");
  Style& grandchild = AddNew(child, "hover", true);
  SetNumber(grandchild, "opacity", 0.5f);

  const Reference<Style> clone = source->Clone();
  EXPECT_TRUE(clone->IsState());
  EXPECT_EQ(clone->GetScale(), 2.0f);
  EXPECT_EQ(clone->GetID(), Key32("source"));
  EXPECT_EQ(clone->GetSize(), 1u) << "the compiled style stays behind";
  // Find gives the address of the value inside its box, so equal pointers mean that both styles
  // hold the same box, not equal copies.
  EXPECT_EQ(Find<Array<float>>(*clone, "size"), Find<Array<float>>(*source, "size")) << "values are shared";
  ASSERT_EQ(ChildIds(*clone), KeysOf({"child"}));
  // Children have to be cloned and not shared, because a style has one parent: storing the same
  // child in the clone would take it away from the source.
  Style& clonedChild = *clone->FindChild(Key32("child"));
  EXPECT_NE(&clonedChild, &child);
  ASSERT_EQ(ChildIds(clonedChild), KeysOf({"hover"}));
  Style& clonedGrandchild = *clonedChild.FindChild(Key32("hover"));
  EXPECT_NE(&clonedGrandchild, &grandchild);
  EXPECT_TRUE(clonedGrandchild.IsState());
  EXPECT_EQ(Number(clonedGrandchild, "opacity"), 0.5f);
  EXPECT_EQ(source->GetCount(), 1u) << "the source keeps its children";
}

TEST_F(StyleTest, ACloneOfAStyleHoldingAFontHoldsResourcesToo) {
  Reference<Style> source = Make("source");
  Store(*source, "Small", *new (Vantor::Heap{}) StandInFont(Key32("Small"), 0));
  EXPECT_TRUE(source->HoldsResources());
  // The flag has to be right in the clone as well, since the resource search passes over nodes
  // that report holding none.
  EXPECT_TRUE(source->Clone()->HoldsResources());
  Reference<Style> plain = Make("plain");
  SetNumber(*plain, "size", 1);
  EXPECT_FALSE(plain->Clone()->HoldsResources());
}

TEST_F(StyleTest, AResourceBlockBecomesItsResourceOrIsDropped) {
  Reference<Style> style = Make("style");
  struct Case {
    const char* kind;
    bool built;
  };
  // The blocks have no entries. Bitmap keeps its own builder, yet its empty block ends up dropped
  // like the kinds that have none.
  const Case cases[] = {{"Font", true}, {"Bitmap", false}, {"VectorSet", false}, {"Face", false}};
  for (const Case& c : cases) {
    Reference<Detail::PreCompiledResource> block(new (Vantor::Heap{}) Detail::PreCompiledResource(Key32(c.kind)));
    Reference<Vantor::Object> stored(*block);
    // The block goes in under Data::Dynamic but is looked up under the font's type: the store
    // replaces it with what the builder made and files that under the type index the builder
    // returned.
    style->OnStoreObject(Address::Of<Data::Dynamic>(Key32(c.kind)), stored);
    Vantor::Object* font = style->FindResource(RunTimeTypeIndex<StandInFont>::value, Key32(c.kind));
    EXPECT_EQ(font != nullptr, c.built) << c.kind;
    if (font) {
      EXPECT_EQ(static_cast<StandInFont*>(font)->key, Key32(c.kind)) << "built under the block's key";
    }
  }
  EXPECT_EQ(style->GetSize(), 1u) << "only the font: no block is kept as a value";
  EXPECT_TRUE(style->HoldsResources());
}

TEST_F(StyleTest, InheritCopiesTheValuesAndClonesTheChildrenOfAnEarlierStyle) {
  Reference<Style> root = Make("root");
  Style& icon = AddNew(*root, "Icon");
  SetNumber(icon, "opacity", 0.35f);
  SetNumber(icon, "size", 32);
  Store(icon, "CStyle", *new (Vantor::Heap{}) Text(CString("compiled")));
  Style& hover = AddNew(icon, "hover", true);
  SetNumber(hover, "opacity", 0.5f);
  Style& builder = AddNew(*root, "Builder");
  // size comes before the directive and opacity after it. Icon's 32 replaces the 1, then 0.9
  // replaces the inherited 0.35, which leaves two values.
  SetNumber(builder, "size", 1);
  Store(builder, "inherit", *new (Vantor::Heap{}) KeyBox(Key32("Icon")));
  SetNumber(builder, "opacity", 0.9f);

  EXPECT_EQ(Number(builder, "size"), 32) << "inherited over what came before";
  EXPECT_EQ(Number(builder, "opacity"), 0.9f) << "what comes after overrides";
  EXPECT_EQ(builder.GetSize(), 2u) << "neither the compiled style nor the directive is stored";
  ASSERT_EQ(ChildIds(builder), KeysOf({"hover"}));
  Style& copy = *builder.FindChild(Key32("hover"));
  EXPECT_NE(&copy, &hover);
  EXPECT_TRUE(copy.IsState());

  // This puts a new box into hover instead of writing into the old one, which the copy may still
  // share.
  SetNumber(hover, "opacity", 0.75f);
  EXPECT_EQ(Number(copy, "opacity"), 0.5f) << "later changes of the base do not reach the copy";
}

TEST_F(StyleTest, InheritFindsOnlyStylesDefinedEarlierNearestFirst) {
  // root: [X 1, Top 1: [inner 4], Outer: [X 7, X 2, target, Later 8], Later 9]
  struct Case {
    std::vector<const char*> path;
    float size;
  };
  const Case cases[] = {
      {{"X"}, 2},                // the nearest earlier sibling wins over the outer one
      {{"Top"}, 1},              // an ancestor's earlier sibling
      {{"Later"}, -1},           // defined after the target
      {{"Top", "inner"}, 4},     // a path into an earlier style
      {{"Top", "missing"}, -1},  // an unknown step gives nothing
      {{"Outer"}, -1},           // an ancestor is not an earlier sibling
  };
  // The tree is built anew for each case, so values copied along one path cannot reach the next.
  for (const Case& c : cases) {
    Reference<Style> root = Make("root");
    SetNumber(AddNew(*root, "X"), "size", 1);
    Style& top = AddNew(*root, "Top");
    SetNumber(top, "size", 1);
    SetNumber(AddNew(top, "inner"), "size", 4);
    Style& outer = AddNew(*root, "Outer");
    SetNumber(AddNew(outer, "X"), "size", 7);
    // Looking back from target meets this 2 before the 7, and root's 1 is not reached.
    SetNumber(AddNew(outer, "X"), "size", 2);
    Style& target = AddNew(outer, "target");
    // Both "Later" styles are in the tree when the directive runs, so the -1 in their case comes
    // from their place after target and Outer, not from their absence.
    SetNumber(AddNew(outer, "Later"), "size", 8);
    SetNumber(AddNew(*root, "Later"), "size", 9);
    Inherit(target, c.path);
    EXPECT_EQ(Number(target, "size"), c.size) << c.path[0] << (c.path.size() > 1 ? c.path[1] : "");
  }
}

TEST_F(StyleTest, InheritTakesAKeyOrAKeyArrayAndIgnoresTextAndEmptyPaths) {
  struct Case {
    const char* name;
    Vantor::Object* value;
    float size;
  };
  const Case cases[] = {
      {"key", new (Vantor::Heap{}) KeyBox(Key32("Base")), 5},
      {"array", new (Vantor::Heap{}) KeyArray(Array<Key32>{Key32("Base")}), 5},
      {"quoted text", new (Vantor::Heap{}) Text(CString("Base")), -1},
      {"empty array", new (Vantor::Heap{}) KeyArray(), -1},
  };
  for (const Case& c : cases) {
    // The table holds bare pointers from new. This reference owns the value for one round and
    // frees it at the end, so a case can be used once.
    Reference<Vantor::Object> value(c.value);
    Reference<Style> root = Make("root");
    SetNumber(AddNew(*root, "Base"), "size", 5);
    Style& target = AddNew(*root, "target");
    Store(target, "inherit", *value);
    EXPECT_EQ(Number(target, "size"), c.size) << c.name;
    // Base has one value, so a target that inherited holds 1 and one that did not holds 0.
    EXPECT_EQ(target.GetSize(), c.size < 0 ? 0u : 1u) << c.name << ": the directive itself is never stored";
  }
}

TEST_F(StyleTest, AResourceIsFoundInTheNearestAncestorThatHoldsOne) {
  Reference<Style> root = Make("root");
  // The key inside these fonts names the style that holds them, not the font, so the key of a
  // found font tells which ancestor answered.
  Store(*root, "Small", *new (Vantor::Heap{}) StandInFont(Key32("root"), 0));
  Store(*root, "Large", *new (Vantor::Heap{}) StandInFont(Key32("root"), 0));
  Style& panel = AddNew(*root, "panel");
  Store(panel, "Small", *new (Vantor::Heap{}) StandInFont(Key32("panel"), 0));
  Style& button = AddNew(panel, "button");
  SetNumber(button, "size", 3);
  Style& hover = AddNew(button, "hover", true);

  const unsigned int font = RunTimeTypeIndex<StandInFont>::value;
  struct Case {
    Style* from;
    const char* name;
    const char* owner;
  };
  // This search climbs through plain styles too, unlike a query for values, which ends at the
  // first plain one: "Large" is found from hover past button and panel.
  const Case cases[] = {{&hover, "Small", "panel"},
                        {&hover, "Large", "root"},
                        {&button, "Small", "panel"},
                        {root.Get(), "Small", "root"},
                        {&hover, "Missing", nullptr}};
  for (const Case& c : cases) {
    Vantor::Object* found = c.from->FindResource(font, Key32(c.name));
    if (!c.owner) {
      EXPECT_EQ(found, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(found, nullptr) << c.name;
    EXPECT_EQ(static_cast<StandInFont*>(found)->key, Key32(c.owner)) << c.name;
  }
  EXPECT_FALSE(button.HoldsResources());
  // The array is there under this type and key, but button does not count as holding resources, so
  // the search never looks at it.
  EXPECT_EQ(button.FindResource(RunTimeTypeIndex<FloatArray>::value, Key32("size")), nullptr)
      << "only nodes that hold resources are asked";
}

}  // namespace
}  // namespace Vantor::GLX::Testing
