/*
 * Runs sheets through the reader and checks what comes out: the tree, the error with its line, or
 * the calls a builder receives. StringFormat reads values without types and stores them as texts,
 * text lists and nodes, and Describe turns the resulting tree into one comparable line.
 * LoggingBuilder takes the place of the real builder to show the order of calls, the token types
 * and the stack depth. Most tests are tables of a sheet and its expected result, so a change in
 * the grammar shows up as a changed row.
 */
#include "framework/core/file/PropertySheetCustomFormat.h"
#include "framework/core/file/PropertySheetStringFormat.h"
#include "framework/core/file/tests/PropertySheetTesting.h"

#include <gtest/gtest.h>

namespace Vantor::File::PropertySheet {
namespace {

using namespace Testing;

// One row of a table. What tree holds depends on the test: a described tree, an error as
// message@line, or a log of builder calls.
struct Case {
  const char* sheet;
  const char* tree;
};

/// The tree the untyped format reads from sheet, or its errors.
std::string ReadUntyped(const std::string& sheet) {
  const StringFormat format;
  Reference<Data::Dynamic> root = NewRoot();
  const std::string errors = Read(format, *root, sheet);
  return errors.empty() ? Describe(*root) : "fails with " + errors;
}

// A run of bare tokens becomes one text, with list separators evened out: "320,0" gives "320, 0",
// and > reads like a comma. Quoted texts separated by commas, or anything in brackets, become a
// list of texts instead. Of alternatives split by | the last one stays, because each is stored
// under the same key in turn. An entry without its closing semicolon is dropped without an error.
TEST(PropertySheetReader, PlainValuesBecomeText) {
  // In the rows, s[...] is a list of texts and # marks a key printed as a number. A key written
  // with $ gives its bytes low byte first: $0a000000 is 10, and the shorter $0b is 11. A doubled
  // quote inside a quoted text stands for one quote.
  const Case cases[] = {
      {"", ""},
      {"#propertysheet\n// note\n/* gone\n */\n", ""},
      {"a: 1;", "a=\"1\""},
      {"a: x; b: 'q'; c: \"two words\"; d: 2.5;", "a=\"x\" b=\"q\" c=\"two words\" d=\"2.5\""},
      {"a: -5;", "a=\"-5\""},
      {"a: - 5;", "a=\"- 5\""},
      {"a: x.y-z;", "a=\"x.y-z\""},
      {"a: 5 px;", "a=\"5 px\""},
      {"a: $0aff;", "a=\"$0aff\""},
      {"a: $;", "a=\"$\""},
      {"size: 320,0;", "size=\"320, 0\""},
      {"inherit: Section > header;", "inherit=\"Section, header\""},
      {"a: \"x\", \"y\";", "a=s[\"x\",\"y\"]"},
      {"a: [1, -2, x y,];", "a=s[\"1\",\"-2\",\"x y\"]"},
      {"a: [$0a];", "a=s[\"0a\"]"},
      {"a: [];", "a=s[]"},
      {"a: x | y;", "a=\"y\""},
      {"a: \"line\nbreak # // ; {\";", "a=\"line\nbreak # // ; {\""},
      {"a: \"say \"\"hi\"\"\";", "a=\"say \"hi\"\""},
      {"'it''s': v;", "it's=\"v\""},
      {"bg-colour: red; item size: 3;", "bg-colour=\"red\" item size=\"3\""},
      {"$0a000000: ten; $0b: eleven;", "#10=\"ten\" #11=\"eleven\""},
      {"7: seven;", "7=\"seven\""},
      {"a: 1", ""},
      {"a: f(colour: 240; corner: 2);", "a=null"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadUntyped(c.sheet), c.tree) << c.sheet;
}

// An object is not filed under its name: it gets the next free ordered key and keeps the name as
// its id and the word after @ as its type. Several objects in one entry become a list of nodes,
// n[...], and that list is filed under the name. When a list mixes objects and plain values, only
// the plain values stay.
TEST(PropertySheetReader, ObjectsBecomeOrderedChildren) {
  // Here keymap+1 is the key one above the key map's own, the first free one in the root, and #0
  // is the first child of a nested node. An empty list becomes a node list only if its type says
  // so.
  const Case cases[] = {
      {"a: { b: 1; }; c: {};", "keymap+1{b=\"1\" id=\"a\"} keymap+2{id=\"c\"}"},
      {"a: { b: 1 }; c: { d: { }; e: {}; };", "keymap+1{id=\"a\"} keymap+2{#0{id=\"d\"} #1{id=\"e\"} id=\"c\"}"},
      {"@Font RobotoSmall:\n{\n\tpath: 'fonts/r.ttf';\n};",
       "keymap+1{id=\"RobotoSmall\" path=\"fonts/r.ttf\" type=\"Font\"}"},
      {"@Font: { };", "keymap+1{type=\"Font\"}"},
      {"@Data::Dynamic list: { };", "keymap+1{id=\"list\" type=\"Data::Dynamic\"}"},
      {"@\"my type\" x: { };", "keymap+1{id=\"x\" type=\"my type\"}"},
      {"list: [ { x: 1; }, { } ];", "list=n[{x=\"1\"},{}]"},
      {"list: [ { x: 1; }, 3 ];", "list=s[\"3\"]"},
      {"@Font list: [ { x: 1; } ];", "list=n[{x=\"1\"}]"},
      {"@Data::Dynamic list: [];", "list=n[]"},
      {"list: [ [1], [2] ];", "list=s[]"},
      {"a: { b: 1; }, { c: 2; };", "a=n[{b=\"1\"},{c=\"2\"}]"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadUntyped(c.sheet), c.tree) << c.sheet;
}

TEST(PropertySheetReader, AListMixingValuesAndObjectsLeavesTheNextEntryAlone) {
  // Only the plain values were forgotten: the object went on into the next
  // entry, which became an array of both objects.
  const Case cases[] = {
      {"a: {b: 1;}, x; d: {e: 2;};", "a=\"x\" keymap+1{e=\"2\" id=\"d\"}"},
      {"a: x, {b: 1;}; d: y;", "a=\"x\" d=\"y\""},
      {"a: {b: 1;}, x | y; d: {e: 2;};", "a=\"y\" keymap+1{e=\"2\" id=\"d\"}"},
      {"o: { a: [1], {b: 1;}, x; d: {}; };", "keymap+1{#0{id=\"d\"} a=\"x\" id=\"o\"}"},
  };
  // In the last row d still gets #0 although o already holds the texts a and id: only child nodes
  // count towards the next ordered key.
  for (const Case& c : cases) EXPECT_EQ(ReadUntyped(c.sheet), c.tree) << c.sheet;
}

TEST(PropertySheetReader, OrderedKeysFollowTheKeyMapOnlyInTheRoot) {
  const StringFormat format;
  Data::Dynamic root;
  format.OnReset(root);
  ASSERT_EQ(Read(format, root, "a: { b: {}; };"), "");
  // The key map is itself a child node of the root, so the first object read follows it. Node a
  // has no such child and starts at zero.
  Data::Dynamic* a = Data::Detail::Setter<Data::Dynamic>::Get(root, Key32(kKeyMapKey.GetValue() + 1));
  ASSERT_NE(a, nullptr);
  EXPECT_NE(Data::Detail::Setter<Data::Dynamic>::Get(*a, kZeroKey), nullptr);
}

TEST(PropertySheetReader, AnEmptySheetLeavesTheKeyMapAndItsReference) {
  const StringFormat format;
  Data::Dynamic root;
  Data::Detail::Setter<CString>::Set(root, Key32("old"), CString("gone"));
  format.OnReset(root);
  ASSERT_EQ(Read(format, root, "#propertysheet\n// nothing\n"), "");
  // The two entries share one key and differ in type: the map as a node, and a reference to that
  // same map. The text "old" went with the reset.
  ASSERT_EQ(root.GetSize(), 2u);
  Data::Dynamic* keyMap = Format::GetKeyMap(root);
  ASSERT_NE(keyMap, nullptr);
  Object* reference = nullptr;
  root.OnQueryObject(Address(RunTimeTypeIndex<Reference<Data::Dynamic>>::value, kKeyMapKey), reference);
  EXPECT_EQ(reference, keyMap);
  EXPECT_EQ(Describer(keyMap).Node(*keyMap, false), "id=\"id\" keymap=\"keymap\" tag=\"tag\" type=\"type\"");
}

TEST(PropertySheetReader, KeysAreRegisteredAsNames) {
  const StringFormat format;
  Data::Dynamic root;
  ASSERT_EQ(Read(format, root, "'a b': 1; $0a000000: 2; @T: { c: 3; };"), "");
  Data::Dynamic& keyMap = *Format::GetKeyMap(root);
  EXPECT_EQ(Text(Format::GetString(keyMap, Key32("a b"))), "a b");
  // The key c stands inside a nested object, yet its name is filed in the root's map, which serves
  // the whole tree.
  EXPECT_EQ(Text(Format::GetString(keyMap, Key32("c"))), "c");
  EXPECT_TRUE(Format::GetString(keyMap, Key32("0a000000")).Empty()) << "a reference spells a key, not a name";
  EXPECT_TRUE(Format::GetString(keyMap, Key32()).Empty()) << "the empty key names nothing";
}

// Written out, the key map comes back as an entry of the root; it used to be
// read as one more ordered child, so each round trip grew the tree by a copy.
TEST(PropertySheetReader, AKeyMapEntryMergesIntoTheKeyMap) {
  const StringFormat format;
  Data::Dynamic root;
  // The text 'not y' is not merged, but "y" is still in the map, because reading the key
  // registered its name. The nested entry called keymap is an ordinary child with that id.
  ASSERT_EQ(Read(format, root, "keymap: { x: x; y: 'not y'; }; z: { keymap: { w: w; }; };"), "");
  Data::Dynamic& keyMap = *Format::GetKeyMap(root);
  EXPECT_EQ(Text(Format::GetString(keyMap, Key32("x"))), "x");
  EXPECT_EQ(Text(Format::GetString(keyMap, Key32("y"))), "y") << "a text that is not its key's name is left out";
  EXPECT_EQ(Describe(root), "keymap+1{#0{id=\"keymap\" w=\"w\"} id=\"z\"}") << "only the root's entry is the key map";
}

// Lines count from 0, but some errors report one more than the line the text stands on: "a: -x;"
// is a single line and gives 1. The same message can come with either count, as "@;" and "@T ;"
// show, so the number belongs to the place that raises the error, not to its wording.
TEST(PropertySheetReader, ErrorsReportTheirLineAndMessage) {
  const Case cases[] = {
      {"a: \\;", "error@0"},
      {"#propertysheet\n\x01", "error@1"},
      {"a: 'open", "error@0"},
      {"}", "scope mismatch@0"},
      {"a: {\n", "scope mismatch@1"},
      {"1.5: x;", "expected id@0"},
      {"\n\"a\": x;", "expected id@1"},
      {"a b = x;", "expected :@0"},
      {";", "unexpected symbol@0"},
      {"@;", "unexpected symbol@0"},
      {"@T ;", "unexpected symbol@1"},
      {"@Data:: x: 1;", "unexpected symbol@1"},
      {"a: ;", "unexpected symbol@0"},
      {"a: - ;", "unexpected symbol@0"},
      {"a: x ? y;", "unexpected symbol@0"},
      {"a: [1 -];", "unexpected symbol@0"},
      {"a: [1; 2];", "unexpected symbol@0"},
      {"a: -x;", "expected value@1"},
      {"#propertysheet\na: x {};", "expected value@2"},
      {"a: x [];", "expected value@1"},
      {"a: [-];", "expected value@1"},
      {"a: (b: 1;);", "expected , or ;@1"},
      {"@T a: x | y;", "expected , or ;@1"},
      {"a: 5(b: 1;);", "Expected function name@1"},
      {"a: x, [1];", "parse error@1"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadUntyped(c.sheet), std::string("fails with ") + c.tree) << c.sheet;
}

TEST(PropertySheetReader, NestingBeyondTheTokeniserLimitFailsCleanly) {
  std::string sheet;
  // None of the braces is closed, which would end in a scope mismatch. The depth limit must stop
  // the reader before it gets that far.
  for (int i = 0; i < 300; ++i) sheet += "a: {";
  EXPECT_EQ(ReadUntyped(sheet), "fails with scope too deep@0");
}

TEST(PropertySheetReader, WhatWasStoredBeforeAFailureStays) {
  const StringFormat format;
  Data::Dynamic root;
  // The failure is on the third line, and both entries before it remain. A caller that wants all
  // or nothing has to read into a fresh root.
  EXPECT_EQ(Read(format, root, "a: 1;\nb: { c: 2; };\nd: ;"), "unexpected symbol@2");
  EXPECT_EQ(Describe(root), "a=\"1\" keymap+1{c=\"2\" id=\"b\"}");
}

TEST(PropertySheetReader, ErrorRecordHoldsTheLineAndTheCountedMessage) {
  struct Raw final : ErrorHandler {
    void OnError(ArrayViewOfType<const unsigned char> record) const override {
      bytes.assign(record.begin(), record.end());
    }
    // Mutable because OnError is const and this is the only way to carry the record out.
    mutable std::vector<unsigned char> bytes;
  } raw;
  const StringFormat format;
  Data::Dynamic root;
  const std::string sheet(0x102, '\n');
  // The joined string is a temporary, which lives until the whole call has returned, so the
  // pointer into it stays valid while the sheet is read.
  EXPECT_FALSE(format.OnUnpack({reinterpret_cast<const unsigned char*>((sheet + ";").data()), 0x103}, root, raw));
  const std::vector<unsigned char> expected = {0x02, 0x01, 0,   0,   17,  0,   'u', 'n', 'e', 'x', 'p', 'e',
                                               'c',  't',  'e', 'd', ' ', 's', 'y', 'm', 'b', 'o', 'l'};
  EXPECT_EQ(raw.bytes, expected);
}

/// A builder that logs every call and builds plain nodes.
class LoggingBuilder final : public Interface {
 public:
  // Passing false makes Begin refuse, which is how a builder turns a root down.
  explicit LoggingBuilder(bool begin = true) : mBegin(begin) {}

  bool Begin(Data::Dynamic&) const override {
    Log("Begin");
    return mBegin;
  }
  void End(Data::Dynamic&) const override { Log("End"); }
  // Returns a real node, as the reader needs one to put the object's entries into.
  Item CreateObject(Stack stack, CStringView type, CStringView name) const override {
    Log("Object(" + Text(type) + "," + Text(name) + ")" + Depth(stack));
    return Node();
  }
  Item CreateArray(Stack stack, CStringView type, TokenType tokenType, const Array<CStringView>& texts,
                   bool bracketed) const override {
    std::string list;
    for (CStringView text : texts) list += (list.empty() ? "" : "|") + Text(text);
    Log("Texts(" + Text(type) + "," + std::to_string(tokenType) + "," + list + (bracketed ? ",[])" : ")") +
        Depth(stack));
    // An empty item is enough here, since only the call matters. Store then logs it as null.
    return {};
  }
  Item CreateArray(Stack stack, CStringView type, const Array<Item>& items) const override {
    Log("Items(" + Text(type) + "," + std::to_string(items.GetSize()) + ")" + Depth(stack));
    return {};
  }
  Item CreateObject(Stack stack, CStringView type, CStringView call, Data::Dynamic& arguments) const override {
    // The count of arguments is 0 even for f(a: 1;), because Store below only logs and puts
    // nothing into the arguments node.
    Log("Call(" + Text(type) + "," + Text(call) + "," + std::to_string(arguments.GetSize()) + ")" + Depth(stack));
    return {};
  }
  Item CreateValue(Stack stack, CStringView type, TokenType tokenType, CStringView text) const override {
    Log("Value(" + Text(type) + "," + std::to_string(tokenType) + "," + Text(text) + ")" + Depth(stack));
    return {};
  }
  // Nothing is stored, so the root stays empty; the log tells only whether the item holds a node.
  void Store(Stack stack, TokenType keyType, CStringView key, Item& item) const override {
    Log("Store(" + std::to_string(keyType) + "," + Text(key) + "," + (AsNode(item) ? "node" : "null") + ")" +
        Depth(stack));
  }

  mutable std::string log;

 private:
  static Item Node() {
    return {Reference<Object>(new (Vantor::Heap{}) Data::Dynamic()), RunTimeTypeIndex<Data::Dynamic>::value};
  }
  // The root alone is depth 1, and each open object or argument list adds one.
  static std::string Depth(Stack stack) { return "/" + std::to_string(stack.GetSize()); }
  void Log(const std::string& call) const { log += (log.empty() ? "" : " ") + call; }

  bool mBegin;
};

std::string CallsOf(const std::string& sheet) {
  // Declared before format, so it is destroyed after it and outlives every use the format makes of
  // it.
  LoggingBuilder builder;
  Reference<FormatImpl> format(CreateFormat(builder, {}));
  Data::Dynamic root;
  const std::string errors = Read(*format, root, sheet);
  return builder.log + (errors.empty() ? "" : " fails with " + errors);
}

// An object is created before its entries are read and stored after them, while a call is created
// only once its arguments have been read at the next depth. Objects in a list get no name. A
// failed read never reaches End, as the last row shows.
TEST(PropertySheetReader, BuildersSeeTokenTypesTypesAndTheStack) {
  // The token types show in the rows: 4 is a bare word, 5 a whole number, 6 one with a fraction, 7
  // a $ value, 8 and 9 single and double quotes, and 0 a missing key. A list carries the type of
  // its last element: 'q', "d" gives 9 and [x, 1] gives 5.
  const Case cases[] = {
      {"a: x;", "Begin Value(,4,x)/1 Store(4,a,null)/1 End"},
      {"1: 2; 'k': 3.5;", "Begin Value(,5,2)/1 Store(5,1,null)/1 Value(,6,3.5)/1 Store(8,k,null)/1 End"},
      {"$0a: $ff; k: 'q', \"d\";", "Begin Value(,7,ff)/1 Store(7,0a,null)/1 Texts(,9,q|d)/1 Store(4,k,null)/1 End"},
      {"k: - 2.5;", "Begin Value(,6,- 2.5)/1 Store(4,k,null)/1 End"},
      {"@T k: [x, 1];", "Begin Texts(T,5,x|1,[])/1 Store(4,k,null)/1 End"},
      {"@T: {};", "Begin Object(T,)/1 Store(0,,node)/1 End"},
      {"k: { j: 1; };", "Begin Object(,k)/1 Value(,5,1)/2 Store(4,j,null)/2 Store(4,k,node)/1 End"},
      {"k: [ {}, {} ];", "Begin Object(,)/1 Object(,)/1 Items(,2)/1 Store(4,k,null)/1 End"},
      {"k: f(a: 1;);", "Begin Value(,5,1)/2 Store(4,a,null)/2 Call(,f,0)/1 Store(4,k,null)/1 End"},
      {"k: [g(), h()];", "Begin Call(,g,0)/1 Call(,h,0)/1 Items(,2)/1 Store(4,k,null)/1 End"},
      {"k: x | y;", "Begin Value(,4,x)/1 Store(4,k,null)/1 Value(,4,y)/1 Store(4,k,null)/1 End"},
      {"k: a, {};", "Begin Object(,k)/1 Value(,4,a)/1 Store(4,k,null)/1 End"},
      {"k: 1 ;;", "Begin Value(,5,1)/1 Store(4,k,null)/1 fails with unexpected symbol@0"},
  };
  for (const Case& c : cases) EXPECT_EQ(CallsOf(c.sheet), c.tree) << c.sheet;
}

TEST(PropertySheetReader, ARefusingBuilderGetsNoOtherCall) {
  LoggingBuilder builder(false);
  Reference<FormatImpl> format(CreateFormat(builder, {}));
  Data::Dynamic root;
  // Refusal is reported as an error of its own, and not even End follows Begin.
  EXPECT_EQ(Read(*format, root, "a: 1;"), "unsupported type@0");
  EXPECT_EQ(builder.log, "Begin");
}

TEST(PropertySheetReader, FormatsSupportTheirTypes) {
  const StringFormat untyped;
  for (unsigned int type :
       {RunTimeTypeIndex<Data::Dynamic>::value, RunTimeTypeIndex<ObjectOf<bool>>::value,
        RunTimeTypeIndex<String>::value, RunTimeTypeIndex<Strings>::value, RunTimeTypeIndex<Nodes>::value})
    EXPECT_TRUE(untyped.SupportsType(type)) << type;
  EXPECT_FALSE(untyped.SupportsType(RunTimeTypeIndex<ObjectOf<int>>::value));

  LoggingBuilder builder;
  const unsigned int extra[] = {RunTimeTypeIndex<ObjectOf<int>>::value};
  // The view covers the one extra type. The bool type is supported without being listed, while
  // String is not.
  Reference<FormatImpl> custom(CreateFormat(builder, {extra, 1}));
  EXPECT_TRUE(custom->SupportsType(extra[0]));
  EXPECT_TRUE(custom->SupportsType(RunTimeTypeIndex<ObjectOf<bool>>::value));
  EXPECT_FALSE(custom->SupportsType(RunTimeTypeIndex<String>::value));
}

TEST(PropertySheetReader, ResetRemovesOnlySupportedTypes) {
  const StringFormat format;
  Data::Dynamic root;
  ASSERT_EQ(Read(format, root, "a: 1; b: [x]; c: {}; d: [{}];"), "");
  // An int is no type the untyped format supports, so the reset must pass over it while it clears
  // the texts, lists and nodes read above.
  Data::Detail::Setter<int>::Set(root, Key32("n"), 7);
  format.OnReset(root);
  CString key("$");
  AppendKeyHex(key, Key32("n"));
  EXPECT_EQ(Describer(nullptr).Node(root, false), Text(key) + "=7i keymap=?") << "the key map's reference stays";
}

}  // namespace
}  // namespace Vantor::File::PropertySheet
