/*
 * Checks the static helpers of Format directly on nodes built by hand, without reading any sheet.
 * A name is filed in a key map as a text under its own djb2 key, and the helpers that add
 * attributes or named children register the name there on the way. Entries are addressed by type
 * and key together, which is why many tests place a second type beside the one they look at.
 * Setting an attribute swaps content with the caller, so the argument is changed by the call.
 */
#include "framework/core/file/PropertySheetFormat.h"
#include "framework/core/file/tests/PropertySheetTesting.h"

#include <gtest/gtest.h>

namespace Vantor::File::PropertySheet {
namespace {

using namespace Testing;

using NodeSetter = Data::Detail::Setter<Data::Dynamic>;
using TextSetter = Data::Detail::Setter<CString>;

TEST(PropertySheetFormat, InitialisingTheKeyMapLeavesOnlyTheDefaultNames) {
  Data::Dynamic root;
  Data::Dynamic& keyMap = Format::InitaliseKeyMap(root);
  EXPECT_EQ(Format::GetKeyMap(root), &keyMap);
  Format::RegisterKey(keyMap, "extra");
  // An int filed by hand outlives the second initialisation, while the registered text "extra"
  // does not: only the names are reset.
  Data::Detail::Setter<int>::Set(keyMap, Key32("kept"), 1);
  EXPECT_EQ(&Format::InitaliseKeyMap(root), &keyMap) << "an existing map is reused";
  EXPECT_EQ(Describer(nullptr).Node(keyMap, false).find("extra"), std::string::npos);
  // "kept" was used as a key but never registered, so the map cannot name it and it is printed as
  // $ and hex digits.
  EXPECT_EQ(
      Describer(&keyMap).Node(keyMap, false), "$" + [] {
        CString hex;
        AppendKeyHex(hex, Key32("kept"));
        return Text(hex);
      }() + "=1i id=\"id\" keymap=\"keymap\" tag=\"tag\" type=\"type\"");
}

TEST(PropertySheetFormat, RegisteringANameFilesItUnderItsKey) {
  Data::Dynamic keyMap;
  EXPECT_EQ(Format::RegisterKey(keyMap, "gain"), Key32("gain"));
  EXPECT_EQ(Format::RegisterKey(keyMap, "gain"), Key32("gain"));
  EXPECT_EQ(keyMap.GetSize(), 1u);
  // Puts a wrong text under the key of "gain", so the next registration has something to correct.
  // The entry itself is reused.
  TextSetter::Set(keyMap, Key32("gain"), CString("other"));
  Format::RegisterKey(keyMap, "gain");
  EXPECT_EQ(Text(Format::GetString(keyMap, Key32("gain"))), "gain") << "the content is overwritten";
}

// The buffer of a registered name: 16 characters for a new entry, exactly
// the name's length for a longer one, and a later name that fits reuses it.
TEST(PropertySheetFormat, RegisteredNamesAndTheirBuffers) {
  Data::Dynamic keyMap;
  // Call this for registered keys only: the result of Find is dereferenced at once, and Find gives
  // null for a missing entry.
  const auto capacity = [&](Key32 key) {
    return TextSetter::Find(keyMap, Address::Of<String>(key))->GetValue().GetCapacity();
  };

  EXPECT_EQ(Format::RegisterKey(keyMap, ""), Key32(5381u)) << "the empty name";
  ASSERT_NE(TextSetter::Find(keyMap, Address::Of<String>(Key32(5381u))), nullptr);
  EXPECT_EQ(Text(Format::GetString(keyMap, Key32(5381u))), "") << "files an empty text";

  const Key32 sixteen = Format::RegisterKey(keyMap, "sixteen_chars_ok");
  EXPECT_EQ(capacity(sixteen), 16u);
  const Key32 seventeen = Format::RegisterKey(keyMap, "seventeen_chars_x");
  EXPECT_EQ(capacity(seventeen), 17u) << "exactly the length, and the zero behind it";
  EXPECT_EQ(Format::GetString(keyMap, seventeen).GetData()[17], '\0');

  // "Ez" and "FY" share a djb2 key: 69 * 33 + 122 = 70 * 33 + 89.
  ASSERT_EQ(Key32("Ez"), Key32("FY"));
  Format::RegisterKey(keyMap, "Ez");
  EXPECT_EQ(Format::RegisterKey(keyMap, "FY"), Key32("Ez"));
  EXPECT_EQ(Text(Format::GetString(keyMap, Key32("Ez"))), "FY") << "the later name replaces the text";
  // Four entries for five names: the empty one, the two long ones, and one shared by "Ez" and
  // "FY".
  EXPECT_EQ(keyMap.GetSize(), 4u);
}

TEST(PropertySheetFormat, MergingTakesOnlyNamesFiledUnderTheirOwnKey) {
  Data::Dynamic keyMap, names;
  // Only "a" qualifies. Key "b" holds the text "c", whose own key differs, and "d" holds an int,
  // which is no name at all.
  TextSetter::Set(names, Key32("a"), CString("a"));
  TextSetter::Set(names, Key32("b"), CString("c"));
  Data::Detail::Setter<int>::Set(names, Key32("d"), 4);
  Format::MergeKeyMap(keyMap, names);
  EXPECT_EQ(Describer(&keyMap).Node(keyMap), "a=\"a\"");
}

TEST(PropertySheetFormat, NamedAndOrderedChildren) {
  Data::Dynamic keyMap, parent;
  Reference<Data::Dynamic> named = NewRoot(), first = NewRoot(), second = NewRoot();
  EXPECT_EQ(&Format::AddChild2(keyMap, parent, "named", *named), named.Get());
  EXPECT_EQ(NodeSetter::Get(parent, Key32("named")), named.Get());
  EXPECT_EQ(Text(Format::GetString(keyMap, Key32("named"))), "named");

  Data::Dynamic empty;
  // With no children to follow, ordered keys start at zero. In parent the highest child key is
  // that of "named", so the next two children get that key plus 1 and plus 2.
  EXPECT_EQ(Format::GetNextOrderedKey(empty), kZeroKey);
  Format::AddChildOrdered2(keyMap, parent, "first", *first);
  Format::AddChildOrdered2(keyMap, parent, "", *second);
  EXPECT_EQ(NodeSetter::Get(parent, Key32(Key32("named").GetValue() + 1)), first.Get());
  EXPECT_EQ(NodeSetter::Get(parent, Key32(Key32("named").GetValue() + 2)), second.Get());
  EXPECT_EQ(Text(Format::GetString(*first, kIdKey)), "first");
  EXPECT_EQ(second->GetSize(), 0u) << "no id for an empty name";
  EXPECT_TRUE(Format::GetString(keyMap, Key32("first")).Empty()) << "ordered children register nothing";
}

// One above the top key wrapped onto key 0 and replaced the child there.
TEST(PropertySheetFormat, OrderedKeysDoNotWrapOntoTakenKeys) {
  Data::Dynamic keyMap, parent;
  Reference<Data::Dynamic> zero = NewRoot(), one = NewRoot(), top = NewRoot(), next = NewRoot();
  NodeSetter::Set(parent, Key32(0u), *zero);
  NodeSetter::Set(parent, Key32(1u), *one);
  NodeSetter::Set(parent, Key32(0xFFFFFFFFu), *top);
  // The key after 0xFFFFFFFF would be 0. Keys 0 and 1 are taken, so the child must land on 2, the
  // first free one.
  Format::AddChildOrdered2(keyMap, parent, "next", *next);
  EXPECT_EQ(NodeSetter::Get(parent, Key32(0u)), zero.Get());
  EXPECT_EQ(NodeSetter::Get(parent, Key32(2u)), next.Get());
}

TEST(PropertySheetFormat, AttributesSwapTheirContent) {
  Data::Dynamic keyMap, node;
  CString text("first");
  Format::SetAttribute(keyMap, node, "title", text);
  EXPECT_TRUE(text.Empty());
  CString replacement("second");
  // The node holds "first" by now, so the swap hands that back through replacement. A caller that
  // still needs its text after the call must keep a copy.
  Format::SetAttribute(keyMap, node, "title", replacement);
  EXPECT_EQ(Text(replacement.GetView()), "first") << "the caller gets the former content";
  EXPECT_EQ(Text(Format::GetString(node, Key32("title"))), "second");

  Array<unsigned char> bytes{1, 2};
  Format::SetBinary(keyMap, node, "blob", bytes);
  EXPECT_TRUE(bytes.Empty());
  EXPECT_EQ(Describer(&keyMap).Node(node), "blob=0x0102 title=\"second\"");
  EXPECT_EQ(Text(Format::GetString(keyMap, Key32("blob"))), "blob");
}

TEST(PropertySheetFormat, SettersPassTheStoreHookOnEveryChange) {
  struct Counting final : Data::Dynamic {
    void OnStoreObject(Address address, Reference<Object>& object) override {
      ++stores;
      // Forwards to the base so that the entry is really stored and the second call finds one to
      // replace.
      Dynamic::OnStoreObject(address, object);
    }
    int stores = 0;
  } node;
  Data::Dynamic keyMap;
  CString text("a");
  Format::SetAttribute(keyMap, node, "x", text);
  // By now text is empty, its content having been swapped into the node. Replacing an existing
  // entry still goes through the hook, so the count reaches 2.
  Format::SetAttribute(keyMap, node, "x", text);
  EXPECT_EQ(node.stores, 2);
}

TEST(PropertySheetFormat, ForEachVisitsOneTypeInKeyOrder) {
  Data::Dynamic node;
  // Stored out of order on purpose; the visit must yield 1, 3, 5 and pass over the int under key
  // 2.
  for (unsigned int key : {5u, 1u, 3u}) TextSetter::Set(node, Key32(key), CString("t"));
  Data::Detail::Setter<int>::Set(node, Key32(2u), 2);
  std::string keys;
  Format::ForEach(node, RunTimeTypeIndex<String>::value,
                  [&](Key32 key, Object&) { keys += std::to_string(key.GetValue()); });
  EXPECT_EQ(keys, "135");
}

}  // namespace
}  // namespace Vantor::File::PropertySheet
