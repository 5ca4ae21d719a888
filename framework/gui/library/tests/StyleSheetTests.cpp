/*
 * Reads small sheets written to disk and checks the style tree that comes out: value types,
 * inheritance, states, resource blocks, includes, directives, scale and errors. Write stores a
 * text and gives its path, and Read asks the pool for the sheet; tests that need a client of their
 * own or a base path call Detail::RetrieveStyleSheet directly. The pool keeps a sheet under its
 * name, so within a test each text has its own file name. A missing child is reported by the Child
 * helper, which then lets the test run on.
 */
#include "framework/gui/library/StyleSheet.h"

#include "framework/gui/library/CStyle.h"
#include "framework/gui/library/tests/StyleSheetFixture.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/render/ImageSet.h"
#include "framework/gui/render/tests/LogCapture.h"
#include "framework/ide/client/Global.h"
#include "framework/system/Library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

using Blocks = Array<Reference<Data::Dynamic>>;

/// The number of values the style holds under key, of any type.
unsigned int CountUnder(const Style& style, const char* key) {
  // An entry is addressed by type and key together, so several entries can share a key. Each match
  // adds one, whatever its type.
  unsigned int count = 0;
  for (const Data::Dynamic::Entries::Item& entry : style.GetEntries()) count += entry.key.GetKey() == Key32(key);
  return count;
}

/// A child that must be there.
Style& Child(Style& style, const char* id) {
  Style* child = style.FindChild(Key32(id));
  // ASSERT_NE cannot be used in a function that returns a value. The failure is recorded here and
  // the parent is returned, so the checks that follow have a style to work on instead of a null
  // pointer.
  EXPECT_NE(child, nullptr) << id;
  return child ? *child : style;
}

// Builder has to stand after Icon, since inherit copies only from a block that has already been
// read.
const char kWorkedExample[] = R"sheet(#propertysheet
id: Tools;

Icon:
{
	bg-colour: 0,0;
	render: x8;
	opacity: 0.35;
	size: 32;
	@State hover:
	{
		opacity: 0.5;
	};
	@State selected:
	{
		opacity: 0.75;
	};
};

Builder:
{
	inherit: Icon;
	bg:
	[
		"Image(id: tool-icons.png; frame: 3)",
		"Fill(colour: 232)"
	];
};
)sheet";

TEST_F(StyleSheetTest, IconHoldsItsValuesAndStatesAndBuilderInheritsThem) {
  const Reference<StyleSheet> sheet = Read(Write("tools.txt", kWorkedExample));
  EXPECT_EQ(sheet->GetID(), Key32("Tools"));
  ASSERT_EQ(ChildIds(*sheet), KeysOf({"Icon", "Builder"}));
  Style& icon = Child(*sheet, "Icon");
  // The four are bg-colour, render, opacity and size. The two states are children and do not
  // count.
  EXPECT_EQ(icon.GetSize(), 4u);
  EXPECT_TRUE(SameFloats(Floats(icon, "bg-colour"), {0, 0}));
  ASSERT_NE(Find<Key32>(icon, "render"), nullptr);
  // A bare word is stored as a key, not as text.
  EXPECT_EQ(*Find<Key32>(icon, "render"), Key32("x8"));
  EXPECT_TRUE(SameFloats(Floats(icon, "opacity"), {0.35f}));
  EXPECT_TRUE(SameFloats(Floats(icon, "size"), {32}));
  ASSERT_EQ(ChildIds(icon), KeysOf({"hover", "selected"}));
  EXPECT_TRUE(Child(icon, "hover").IsState());
  EXPECT_EQ(Child(icon, "hover").GetSize(), 1u);
  EXPECT_TRUE(SameFloats(Floats(Child(icon, "hover"), "opacity"), {0.5f}));
  EXPECT_TRUE(SameFloats(Floats(Child(icon, "selected"), "opacity"), {0.75f}));

  Style& builder = Child(*sheet, "Builder");
  EXPECT_EQ(builder.GetSize(), 5u) << "Icon's four values and its own layers";
  EXPECT_TRUE(SameFloats(Floats(builder, "size"), {32}));
  EXPECT_EQ(Strings(builder, "bg"),
            (std::vector<std::string>{"Image(id: tool-icons.png; frame: 3)", "Fill(colour: 232)"}));
  ASSERT_EQ(ChildIds(builder), KeysOf({"hover", "selected"}));
  EXPECT_NE(&Child(builder, "hover"), &Child(icon, "hover")) << "clones, not the same nodes";
  EXPECT_TRUE(Child(builder, "selected").IsState());
  EXPECT_TRUE(SameFloats(Floats(Child(builder, "selected"), "opacity"), {0.75f}));

  EXPECT_EQ(sheet->GetError(), nullptr);
  EXPECT_EQ(CountUnder(*sheet, ""), 0u) << "no reload listener while the IDE is off";
  // A sheet read by its full path keeps that whole path as its file name.
  EXPECT_EQ(Text(sheet->GetFileName()), Text(Folder()) + L"tools.txt");
}

TEST_F(StyleSheetTest, EachValueTakesTheObjectOfItsTokenKind) {
  const Reference<StyleSheet> sheet = Read(Write("values.txt", R"sheet(V:
{
	word: far;
	quoted: 'ide-icons';
	number: 28;
	real: 0.35;
	negative: -1;
	text: "@32,@50";
	words: IDE > Bar;
	numbers: 8,0;
	signed: 0,-1;
	texts: [ "x", "y" ];
	blocks: [ { a: 1; }, { b: 2; } ];
	reference: $0000abcd;
};
)sheet"));
  Style& v = Child(*sheet, "V");
  // The type given to Find is half of the check: a bare word and a single-quoted one are both
  // stored as Key32, while double-quoted text is a CString.
  ASSERT_NE(Find<Key32>(v, "word"), nullptr);
  EXPECT_EQ(*Find<Key32>(v, "word"), Key32("far"));
  ASSERT_NE(Find<Key32>(v, "quoted"), nullptr);
  EXPECT_EQ(*Find<Key32>(v, "quoted"), Key32("ide-icons")) << "without the quotes";
  // Floats gives a vector for a single number and for a list alike, so 28 is compared with {28}
  // and 0,-1 with {0, -1}.
  const std::pair<const char*, std::vector<float>> numbers[] = {
      {"number", {28}}, {"real", {0.35f}}, {"negative", {-1}}, {"numbers", {8, 0}}, {"signed", {0, -1}}};
  for (const auto& [key, values] : numbers) EXPECT_TRUE(SameFloats(Floats(v, key), values)) << key;
  ASSERT_NE(Find<CString>(v, "text"), nullptr);
  EXPECT_EQ(std::string(Find<CString>(v, "text")->GetData()), "@32,@50");
  EXPECT_EQ(Keys(v, "words"), KeysOf({"IDE", "Bar"}));
  EXPECT_EQ(Strings(v, "texts"), (std::vector<std::string>{"x", "y"}));
  const Blocks* blocks = Find<Blocks>(v, "blocks");
  ASSERT_NE(blocks, nullptr);
  EXPECT_EQ(blocks->GetSize(), 2u);
  EXPECT_TRUE(ChildIds(v).empty()) << "blocks in an array are data, not styles";
  EXPECT_EQ(CountUnder(v, "reference"), 0u) << "a value of an unusable kind stores nothing";
  // Twelve names are written above, and reference stores nothing, which leaves eleven.
  EXPECT_EQ(v.GetSize(), 11u);
}

// An empty list used to be read as an empty list of blocks, which no layer
// setter takes, so a style could not clear the layers it inherits.
TEST_F(StyleSheetTest, AnEmptyLayerListIsGivenAndClearsTheInheritedLayers) {
  // Base gives both lists a layer, so an empty list that was ignored would leave that layer in
  // Plain. The two spellings, with and without a space, have to mean the same.
  const Reference<StyleSheet> sheet = Read(Write("empty.txt", R"sheet(Base:
{
	bg: [ "Fill(colour: 40)" ];
	fg: [ "Text()" ];
};
Plain:
{
	inherit: Base;
	bg: [];
	fg: [ ];
};
)sheet"));
  Style& plain = Child(*sheet, "Plain");
  for (const char* list : {"bg", "fg"}) {
    ASSERT_NE(Find<Array<CString>>(plain, list), nullptr) << list;
    EXPECT_TRUE(Strings(plain, list).empty()) << list;
  }
  const Reference<const Detail::CStyle> compiled = Compile(plain);
  const Detail::CStyle::Block& block = compiled->GetBlock();
  // Masking two bits and comparing with both requires each of them to be set; a test for non-zero
  // would pass with just one. The present bits tell a list given as empty from one not given at
  // all.
  EXPECT_EQ(block.present & (Detail::CStyle::kPresentBackground | Detail::CStyle::kPresentForeground),
            Detail::CStyle::kPresentBackground | Detail::CStyle::kPresentForeground);
  EXPECT_EQ(block.rendererFlags & (Detail::CStyle::kRendererBackground | Detail::CStyle::kRendererForeground),
            Detail::CStyle::kRendererBackground | Detail::CStyle::kRendererForeground);
  EXPECT_TRUE(compiled->GetBackgroundLayers().Empty());
  EXPECT_TRUE(compiled->GetForegroundLayers().Empty());
}

TEST_F(StyleSheetTest, OnlyTheExactKindStateMakesAStateStyle) {
  // Only State makes a state style. Style and no kind at all make an ordinary style, and the other
  // kinds, among them spellings that differ only in case, make no style.
  const Reference<StyleSheet> sheet = Read(Write("kinds.txt", R"sheet(
@State a: { size: 1; };
@Style b: { size: 1; };
c: { size: 1; };
@state disabled: { opacity: 0.2; };
@STATE e: { size: 1; };
@Custom f: { size: 1; };
)sheet"));
  ASSERT_EQ(ChildIds(*sheet), KeysOf({"a", "b", "c"}));
  EXPECT_TRUE(Child(*sheet, "a").IsState());
  EXPECT_FALSE(Child(*sheet, "b").IsState());
  EXPECT_FALSE(Child(*sheet, "c").IsState());
  for (const char* inert : {"disabled", "e", "f"}) {
    // The pointer starts as null for every name, so the answer for one cannot pass for that of the
    // next.
    Vantor::Object* block = nullptr;
    sheet->OnQueryObject(Address::Of<Data::Dynamic>(Key32(inert)), block);
    ASSERT_NE(block, nullptr) << inert << " is kept as a data block";
    EXPECT_FALSE(block->IsA<Style>()) << inert;
  }
}

TEST_F(StyleSheetTest, ResourceBlocksGoToTheBuildersOfTheirKinds) {
  // The face has a reference token for its name and a kind of its own inside the font block; it
  // reaches the font as one entry beside path and size.
  const Reference<StyleSheet> sheet = Read(Write("resources.txt", R"sheet(
@Font Small:
{
	path: 'small.ttf';
	size: 12;
	@Face $00000000: { weight: 1; };
};
@Bitmap 'ide-icons.png': { path: 'icons.png'; };
@VectorSet 'ide-icons': { path: 'icons.vec'; };
Label: { font: Small; };
)sheet"));
  Vantor::Object* font = nullptr;
  sheet->OnQueryObject(Address::Of<StandInFont>(Key32("Small")), font);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(static_cast<StandInFont*>(font)->entries, 3u) << "path, size and the face, a data block";
  EXPECT_TRUE(sheet->HoldsResources());
  Vantor::Object* bitmap = nullptr;
  sheet->OnQueryObject(Address::Of<Detail::ImageSet>(Key32("ide-icons.png")), bitmap);
  EXPECT_EQ(bitmap, Vantor::Detail::NullInstance<Detail::ImageSet>::instance) << "built: no bitmap of that name";
  EXPECT_EQ(CountUnder(*sheet, "ide-icons.png"), 1u) << "the set alone, not the block";
  // The @VectorSet block leaves no entry at all under its name, unlike the unknown kinds in the
  // test before, which stay as data blocks.
  EXPECT_EQ(CountUnder(*sheet, "ide-icons"), 0u);
  // Label holds no font itself. The search goes on from the style to its sheet and gives the same
  // object as the direct query.
  EXPECT_EQ(Child(*sheet, "Label").FindResource(RunTimeTypeIndex<StandInFont>::value, Key32("Small")), font);
}

TEST_F(StyleSheetTest, ABlockNamedAgainReusesItsNodeAndMovesToTheEnd) {
  const Reference<StyleSheet> sheet = Read(Write("twice.txt", R"sheet(
A: { size: 1; opacity: 0.5; @State hover: { size: 5; }; };
B: { size: 2; };
A: { size: 3; @State hover: { opacity: 1; }; };
)sheet"));
  // The order is that of the last mention: A is written first and third, B second, so B comes
  // before A. The order after a reload follows from the same rule, with blocks no longer written
  // staying in front.
  ASSERT_EQ(ChildIds(*sheet), KeysOf({"B", "A"}));
  Style& a = Child(*sheet, "A");
  EXPECT_TRUE(SameFloats(Floats(a, "size"), {3})) << "written again: replaced";
  EXPECT_TRUE(SameFloats(Floats(a, "opacity"), {0.5f})) << "only in the first block: kept";
  ASSERT_EQ(ChildIds(a), KeysOf({"hover"}));
  // The two are size: 5 from the first block and opacity: 1 from the second.
  EXPECT_EQ(Child(a, "hover").GetSize(), 2u) << "the state block extended too";
}

TEST_F(StyleSheetTest, AParseErrorKeepsWhatCameBeforeAndRecordsFileLineAndMessage) {
  std::string text;
  for (int line = 1; line <= 11; ++line)
    text += "S" + std::to_string(line) + ": { size: " + std::to_string(line) + "; };\n";
  text += "broken: -x;\nLater: { size: 1; };\n";
  const WString path = Write("broken.txt", text);
  const Reference<StyleSheet> sheet = Read(path);
  EXPECT_EQ(sheet->GetCount(), 11u) << "the blocks before the error";
  EXPECT_TRUE(SameFloats(Floats(Child(*sheet, "S11"), "size"), {11}));
  EXPECT_EQ(sheet->FindChild(Key32("Later")), nullptr);

  // The record is asked for through the call operator with kGetErrorKey. Another key, or a sheet
  // without an error, answers gNullObject, which is why the checks below compare addresses.
  Vantor::Object& answer = (*sheet)(StyleSheet::kGetErrorKey, Vantor::Detail::gNullObject);
  ASSERT_TRUE(answer.IsA<IDE::ErrorRecord>());
  const auto& record = static_cast<IDE::ErrorRecord&>(answer).GetValue();
  EXPECT_EQ(Text(record.Get<0>()), Text(path));
  EXPECT_EQ(record.Get<1>(), 12u);
  EXPECT_EQ(std::string(record.Get<2>().GetData()), "expected value");
  // The record's fields are, in order, the file, the line, the message and a last one that stays
  // empty here.
  EXPECT_TRUE(record.Get<3>().Empty());
  EXPECT_EQ(&(*sheet)(Key32("Other"), Vantor::Detail::gNullObject), &Vantor::Detail::gNullObject);

  const Reference<StyleSheet> clean = Read(Write("clean.txt", "A: { size: 1; };\n"));
  EXPECT_EQ(&(*clean)(StyleSheet::kGetErrorKey, Vantor::Detail::gNullObject), &Vantor::Detail::gNullObject)
      << "a sheet without an error answers no record";
}

TEST_F(StyleSheetTest, AnIncludeOfASheetWithTwoIncludesAddsThreeEntriesGrandchildrenFirst) {
  Write("one.txt", "id: One;\n");
  Write("two.txt", "id: Two;\n");
  Write("middle.txt", "include: \"one.txt\";\ninclude: \"two.txt\";\nid: Middle;\n");
  const WString main = Write("main.txt", "include: \"middle.txt\";\nMain: { size: 1; };\n");
  RecordingClient client;
  // Retrieved directly in order to pass the recording client, which is told of each sheet.
  const Reference<StyleSheet> sheet = Detail::RetrieveStyleSheet(*mPool, main.GetView(), 1.0f, client);
  std::vector<unsigned int> ids;
  for (const Reference<StyleSheet>& included : sheet->GetIncludes()) ids.push_back(included->GetID().GetValue());
  // An include's own includes are listed before it: middle.txt brings in One and Two and then
  // comes itself.
  EXPECT_EQ(ids, KeysOf({"One", "Two", "Middle"}));
  ASSERT_EQ(client.added.size(), 4u) << "the sheet and each include";
  EXPECT_EQ(client.added[0].first, Text(main));
  EXPECT_EQ(client.added[0].second, sheet.Get());
  // The client hears of the main sheet first, under its full path, and then of the includes in
  // list order under the names as written. Include i is therefore at position i + 1.
  const std::wstring names[] = {L"one.txt", L"two.txt", L"middle.txt"};
  for (unsigned int i = 0; i < 3; ++i) {
    EXPECT_EQ(client.added[i + 1].first, names[i]);
    EXPECT_EQ(client.added[i + 1].second, sheet->GetIncludes()[i].Get());
  }
}

TEST_F(StyleSheetTest, ASecondRetrievalAtAnotherScaleGivesTheSameSheet) {
  const WString path = Write("scaled.txt", "A: { size: \"@10\"; };\n");
  // The first reference is still held during the second retrieval. The scale is not part of what
  // the pool looks a sheet up by, so the 1.0 asked for next has no effect.
  const Reference<StyleSheet> first = Read(path, 2.0f);
  const Reference<StyleSheet> second = Read(path, 1.0f);
  EXPECT_EQ(first.Get(), second.Get());
  EXPECT_EQ(second->GetScale(), 2.0f) << "read at the scale of the first retrieval";
  EXPECT_EQ(Child(*second, "A").GetScale(), 2.0f) << "children take their parent's scale";
}

TEST_F(StyleSheetTest, AnIncludeIsReadAtScaleOneAndLookedForNextToTheIncludingSheetFirst) {
  Write("near/include.txt", "id: Near;\n");
  Write("far/include.txt", "id: Far;\n");
  const WString main = Write("near/main.txt", "include: \"include.txt\";\n");
  // Only far becomes a search folder. The include in near can be found solely because the
  // including sheet lies there.
  Search("far");
  const Reference<StyleSheet> sheet = Read(main, 2.0f);
  ASSERT_EQ(sheet->GetIncludes().GetSize(), 1u);
  StyleSheet& included = *sheet->GetIncludes()[0];
  EXPECT_EQ(included.GetID(), Key32("Near")) << "the including sheet's folder is asked before the others";
  EXPECT_EQ(included.GetScale(), 1.0f);
  // A search through the folders would give far/include.txt here. The sheet known under this bare
  // name is answered before that.
  const Reference<StyleSheet> later = Read(L"include.txt");
  EXPECT_EQ(later.Get(), &included) << "the pool keeps the include under its name";
}

TEST_F(StyleSheetTest, AMissingSheetIsEmptyAndHasNoError) {
  const Reference<StyleSheet> missing = Read(Path("nowhere.txt"));
  EXPECT_EQ(missing->GetCount(), 0u);
  EXPECT_EQ(missing->GetError(), nullptr);
  // The answer is an empty sheet of its own, not the shared null instance.
  EXPECT_NE(missing.Get(), Vantor::Detail::NullInstance<StyleSheet>::instance);

  // Neither the missing include nor the inherit from an id that no sheet has counts as an error. A
  // is left with its own size alone.
  const Reference<StyleSheet> sheet =
      Read(Write("main.txt", "include: \"gone.txt\";\nA: { inherit: Gone > x; size: 1; };\n"));
  ASSERT_EQ(sheet->GetIncludes().GetSize(), 1u) << "the missing include is still listed";
  EXPECT_EQ(sheet->GetIncludes()[0]->GetCount(), 0u);
  EXPECT_EQ(sheet->GetError(), nullptr);
  EXPECT_EQ(Child(*sheet, "A").GetSize(), 1u);
}

TEST_F(StyleSheetTest, AnIncludeCycleIsSkippedWithAWarning) {
  Write("self.txt", "include: \"self.txt\";\nA: { size: 1; };\n");
  Write("first.txt", "include: \"second.txt\";\nid: First;\nA: { size: 1; };\n");
  Write("second.txt", "include: \"first.txt\";\nid: Second;\n");
  // The sheets are read by bare name below, which needs the fixture's folder to be searched.
  Search("");
  struct Case {
    const wchar_t* name;
    std::vector<const char*> includes;
  };
  // self.txt names itself, so its include is dropped and the list is empty. first.txt takes in
  // second.txt, whose include of first.txt is the one dropped, so First lists Second.
  const Case cases[] = {{L"self.txt", {}}, {L"first.txt", {"Second"}}};
  for (const Case& c : cases) {
    // A new capture for each case keeps the count at one warning per cycle.
    LogCapture log;
    const Reference<StyleSheet> sheet = Read(c.name);
    std::vector<unsigned int> ids;
    for (const Reference<StyleSheet>& included : sheet->GetIncludes()) ids.push_back(included->GetID().GetValue());
    EXPECT_EQ(ids, KeysOf(c.includes));
    EXPECT_EQ(ChildIds(*sheet), KeysOf({"A"})) << "the rest of the sheet is read";
    ASSERT_EQ(log.GetLines().size(), 1u);
    EXPECT_NE(log.GetLines()[0].find("being read"), std::string::npos) << log.GetLines()[0];
    EXPECT_EQ(log.GetTypes()[0], Debug::kLogFailure);
  }
  // The pool answers with the sheet made while first.txt was being read. Which member of a cycle
  // loses its include thus depends on which is read first.
  const Reference<StyleSheet> second = Read(L"second.txt");
  EXPECT_TRUE(second->GetIncludes().Empty()) << "the inner include found its includer still being read";
}

TEST_F(StyleSheetTest, AStyleInheritsFromAnotherSheetByItsId) {
  Write("ide.txt", R"sheet(id: IDE;
@Font Small: { size: 9; };
Bar: { size: 20; @State hover: { opacity: 1; }; };
)sheet");
  // The first step of the path is the id that ide.txt gives itself, not its file name; the next is
  // a block in that sheet.
  const Reference<StyleSheet> sheet = Read(Write("panel.txt", R"sheet(include: "ide.txt";
Panel:
{
	inherit: IDE > Bar;
	@state disabled: { opacity: 0.2; };
};
)sheet"));
  Style& panel = Child(*sheet, "Panel");
  EXPECT_TRUE(SameFloats(Floats(panel, "size"), {20}));
  ASSERT_EQ(ChildIds(panel), KeysOf({"hover"})) << "the lower-case state is no state style";
  EXPECT_TRUE(Child(panel, "hover").IsState());
  Vantor::Object* disabled = nullptr;
  // The block is still there as plain data, although it is not among the children.
  panel.OnQueryObject(Address::Of<Data::Dynamic>(Key32("disabled")), disabled);
  EXPECT_NE(disabled, nullptr);
  EXPECT_NE(panel.FindResource(RunTimeTypeIndex<StandInFont>::value, Key32("Small")), nullptr)
      << "resources are found in the included sheets too";
}

TEST_F(StyleSheetTest, InheritingALaterStyleAnUnknownStepOrAQuotedStringCopiesNothing) {
  const Reference<StyleSheet> sheet = Read(Write("inherit.txt", R"sheet(
Early: { inherit: Base; own: 1; };
Base: { size: 2; inner: { size: 3; }; };
Unknown: { inherit: Base > missing; own: 1; };
Quoted: { inherit: "Base"; own: 1; };
Path: { inherit: Base > inner; own: 1; };
)sheet"));
  // The inherit entry itself is not counted. Unknown stays at 1 because a path with a missing step
  // takes nothing, not even the size of the Base it did find. Path has its own value and the size:
  // 3 of inner, not the 2 of Base.
  const std::pair<const char*, unsigned int> cases[] = {{"Early", 1}, {"Unknown", 1}, {"Quoted", 1}, {"Path", 2}};
  for (const auto& [name, values] : cases) EXPECT_EQ(Child(*sheet, name).GetSize(), values) << name;
  EXPECT_TRUE(SameFloats(Floats(Child(*sheet, "Path"), "size"), {3}));
}

TEST_F(StyleSheetTest, TheDirectivesWorkOnlyAtTheTopOfTheSheet) {
  const Reference<StyleSheet> sheet =
      Read(Write("nested.txt", "X: { id: Other; include: \"gone.txt\"; };\nid: 'My Sheet';\n"));
  EXPECT_EQ(sheet->GetID(), Key32("My Sheet"));
  // A missing include would still be listed, so the empty list shows that the nested one was not
  // acted on at all.
  EXPECT_TRUE(sheet->GetIncludes().Empty());
  Style& x = Child(*sheet, "X");
  // Inside a block both words are ordinary values, a key and a string, and the block keeps the id
  // it was written with.
  ASSERT_NE(Find<Key32>(x, "id"), nullptr);
  EXPECT_EQ(*Find<Key32>(x, "id"), Key32("Other"));
  EXPECT_NE(Find<CString>(x, "include"), nullptr);
  EXPECT_EQ(x.GetID(), Key32("X"));
}

TEST_F(StyleSheetTest, TheBasePathFormResolvesTheNameAgainstTheBase) {
  Write("styles/local.txt", "id: Local;\n");
  Write("plain.txt", "id: Plain;\n");
  Search("");
  const WString base = Folder("styles");
  // local.txt exists only below the base, so searching the fixture's folder for that name would
  // not find it. The second name climbs out of the base.
  const std::pair<const wchar_t*, const char*> cases[] = {{L"local.txt", "Local"}, {L"../plain.txt", "Plain"}};
  for (const auto& [name, id] : cases) {
    const Reference<StyleSheet> sheet =
        Detail::RetrieveStyleSheet(*mPool, base.GetView(), WStringView(name), 1.0f, NullClient());
    EXPECT_EQ(sheet->GetID(), Key32(id)) << Text(WStringView(name));
  }
}

TEST_F(StyleSheetTest, TheLibraryReadsSheetsWithTheStyleBuilderAndRefusesOtherRoots) {
  EXPECT_EQ(&mLibrary->GetStyleSheetFormat().GetBuilder(), &mLibrary->GetStyleSheetParser());
  Data::Dynamic plain;
  // The style parser takes no plain Data::Dynamic as its root, whereas the resource parser does.
  EXPECT_FALSE(mLibrary->GetStyleSheetParser().Begin(plain));
  EXPECT_TRUE(mLibrary->GetResourceParser().Begin(plain));
  StyleSheet& null = *Vantor::Detail::NullInstance<StyleSheet>::instance;
  EXPECT_EQ(Vantor::Detail::NullInstance<Style>::instance, &null) << "the null style is the null sheet";
  EXPECT_EQ(null.GetScale(), 1.0f);
  Reference<Style> fallback(new (Vantor::Heap{}) Style(1.0f, Key32("fallback")));
  // The null sheet has no children, so a query for an id gives back the very fallback passed in.
  EXPECT_EQ(&null.QueryChildByID(Key32("any"), *fallback), fallback.Get());
}

TEST_F(StyleSheetIdeTest, TheClientFindsTheErrorRecordAndTheSheetCarriesItsReloadListener) {
  const WString path = Write("broken.txt", "A: { size: 1; };\n\n\nB: { size: -x; };\n");
  const Reference<StyleSheet> sheet = Detail::RetrieveStyleSheet(*mPool, path.GetView(), 1.0f, *mClient);
  const IDE::ErrorRecord* error = mClient->GetError(path.GetView());
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->GetValue().Get<1>(), 4u);
  // Client and sheet give the same record object, not two equal ones.
  EXPECT_EQ(error, sheet->GetError());
  Vantor::Object* listener = nullptr;
  sheet->OnQueryObject(Address::Of<File::ResourcePool::Listener>(Key32()), listener);
  EXPECT_NE(listener, nullptr);
  // One listener entry is expected here; the first test expects none with the IDE off.
  EXPECT_EQ(CountUnder(*sheet, ""), 1u);
}

}  // namespace
}  // namespace Vantor::GLX::Testing
