#include "framework/core/file/PropertySheetContent.h"
#include "framework/core/file/PropertySheetCustomFormat.h"
#include "framework/core/file/PropertySheetStringFormat.h"
#include "framework/core/file/PropertySheetTypedFormat.h"
#include "framework/core/file/tests/PropertySheetTesting.h"

#include <gtest/gtest.h>

#include <random>

namespace Vantor::File::PropertySheet {
namespace {

using namespace Testing;

using TextSetter = Data::Detail::Setter<CString>;

Reference<Data::Dynamic> NewNode() { return NewRoot(); }

/// The text the untyped format writes for what it read from sheet.
std::string Rewrite(const std::string& sheet) {
  const StringFormat format;
  Reference<Data::Dynamic> root = NewRoot();
  const std::string errors = Read(format, *root, sheet);
  return errors.empty() ? Write(format, *root) : "fails with " + errors;
}

TEST(PropertySheetWriter, WritesObjectsWithTabsAndEmptyLines) {
  const StringFormat format;
  Data::Dynamic root;
  Data::Dynamic& keyMap = Format::InitaliseKeyMap(root);
  Reference<Data::Dynamic> menu = NewNode();
  Format::AddChild2(keyMap, root, "MainMenu", *menu);
  CString title("Main Menu"), tutorial("mandatory");
  Format::SetAttribute(keyMap, *menu, "title", title);
  Format::SetAttribute(keyMap, *menu, "tutorial", tutorial);
  Reference<Strings> body(new (Vantor::Heap{}) Strings());
  body->GetValue().Append(CString("Click here to access the User Manual"));
  body->GetValue().Append(CString("Also for file actions and Setup"));
  Reference<Object> stored(body.Get());
  menu->OnStoreObject(Address::Of<Strings>(Format::RegisterKey(keyMap, "body")), stored);

  const std::string text = Write(format, root);
  const std::string expected =
      "MainMenu:\n"
      "{\n"
      "\ttitle: \"Main Menu\";\n"
      "\n"
      "\ttutorial: mandatory;\n"
      "\n"
      "\tbody:\n"
      "\t[\n"
      "\t\t\"Click here to access the User Manual\",\n"
      "\t\t\"Also for file actions and Setup\"\n"
      "\t];\n"
      "};\n"
      "\n";
  ASSERT_NE(text.find("MainMenu:\n{"), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.find("MainMenu:\n{")), expected) << "after the key map, whose key is smaller";
  EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST(PropertySheetWriter, AnEmptySheetWritesItsKeyMap) {
  EXPECT_EQ(Rewrite(""), "keymap:\n{\n\tkeymap: keymap;\n\n\ttag: tag;\n};\n\n");
}

TEST(PropertySheetWriter, ValuesAreBareOnlyWhenTheyReadBackAsThemselves) {
  const struct {
    const char* value;
    const char* written;
  } cases[] = {
      {"", "\"\""},
      {"Main_Menu", "Main_Menu"},
      {"42", "42"},
      {"1abc", "1abc"},
      {"-1", "\"-1\""},
      {"0.5", "\"0.5\""},
      {"two words", "\"two words\""},
      {"a\"b", "\"a\"\"b\""},
      {"\"", "\"\"\"\""},
      {"caf\xe9", "\"caf\xe9\""},
  };
  CString scratch;
  for (const auto& c : cases) EXPECT_EQ(Text(StringFormat::ToQuotedString(c.value, scratch)), c.written) << c.value;
}

TEST(PropertySheetWriter, KeysAreNamesOrReferences) {
  Data::Dynamic keyMap;
  for (const char* name : {"plain_1", "a b", "it's", "bg-colour"}) Format::RegisterKey(keyMap, name);
  // A name filed under a key it does not hash to.
  TextSetter::Set(keyMap, Key32(77u), CString("liar"));
  TextSetter::Set(keyMap, Key32(78u), CString());
  const struct {
    Key32 key;
    const char* written;
  } cases[] = {
      {Key32("plain_1"), "plain_1"},       {Key32("a b"), "'a b'"},   {Key32("it's"), "'it''s'"},
      {Key32("bg-colour"), "'bg-colour'"}, {Key32(10u), "$0a000000"}, {Key32(77u), "$4d000000"},
      {Key32(78u), "$4e000000"},
  };
  CString scratch;
  for (const auto& c : cases)
    EXPECT_EQ(Text(FormatImpl::MakeKey(keyMap, c.key, scratch)), c.written) << c.key.GetValue();
}

TEST(PropertySheetWriter, ArraysOfObjectsEndEveryElementWithAComma) {
  const std::string list = "list:\n[\n\t{\n\t\ta: 1;\n\t},\n\n\t{\n\t},\n\n];\n\n";
  EXPECT_EQ(Rewrite("list: [ { a: 1; }, {} ];").substr(0, list.size()), list);
  const std::string objects = Rewrite("o: { c: {}; };");
  EXPECT_EQ(objects.substr(objects.find("o:\n{")), "o:\n{\n\tc:\n\t{\n\t};\n\n};\n\n")
      << "an object of objects keeps its empty line before the brace";
}

TEST(PropertySheetWriter, ACustomFormatWritesNothing) {
  struct Builder final : Interface {
    bool Begin(Data::Dynamic&) const override { return true; }
    Item CreateObject(Stack, CStringView, CStringView) const override { return {}; }
    Item CreateArray(Stack, CStringView, TokenType, const Array<CStringView>&, bool) const override { return {}; }
    Item CreateValue(Stack, CStringView, TokenType, CStringView) const override { return {}; }
    void Store(Stack, TokenType, CStringView, Item&) const override {}
  } builder;
  Reference<FormatImpl> format(CreateFormat(builder, {}));
  Data::Dynamic root;
  TextSetter::Set(root, Key32("a"), CString("b"));
  EXPECT_EQ(Write(*format, root), "");
}

// Text as the writer writes it reads back to the same tree and is written
// again byte for byte.
TEST(PropertySheetWriter, WrittenTextIsWrittenAgainUnchanged) {
  const char* const sheets[] = {
      "",
      "a: 1; b: x y; c: \"q\"; d: [\"one\", two]; e: []; f: -2.5;",
      "@Font RobotoSmall: { path: 'fonts/r.ttf'; size: 12; }; @Font: { }; @\"odd type\" t: {};",
      "MainMenu: { title: \"Main Menu\"; body: [\"a\", \"b\"]; sub: { deeper: { x: 1; }; }; };",
      "list: [ { a: 1; }, { b: [c]; } ]; @Data::Dynamic none: [];",
      "'a b': \"say \"\"hi\"\"\"; 'it''s': 'v'; $0a000000: ten; 7: seven;",
      "#propertysheet\n// comments go\nx: 1, 2; y: a > b;",
  };
  for (const char* sheet : sheets) {
    const std::string canonical = Rewrite(sheet);
    EXPECT_EQ(Rewrite(canonical), canonical) << sheet;
  }
  const std::string canonical =
      "keymap:\n{\n\tkeymap: keymap;\n\n\ttag: tag;\n\n\tFont: Font;\n\n\tsize: size;\n};\n\n"
      "@Font Font:\n{\n\tsize: \"-12\";\n};\n\n";
  EXPECT_EQ(Rewrite(canonical), canonical);
}

TEST(PropertySheetWriter, ArrayElementsKeepTheirIds) {
  // The writer skipped every "id" and an element has no name to carry it,
  // so saving dropped it.
  const StringFormat format;
  Reference<Data::Dynamic> root = NewRoot();
  ASSERT_EQ(Read(format, *root, "list: [ { id: first; x: 1; }, { id: \"a b\"; } ];"), "");
  const std::string text = Write(format, *root);
  Reference<Data::Dynamic> back = NewRoot();
  ASSERT_EQ(Read(format, *back, text), "") << text;
  EXPECT_EQ(Describe(*back), "list=n[{id=\"first\" x=\"1\"},{id=\"a b\"}]") << text;
  EXPECT_EQ(Write(format, *back), text);
}

TEST(PropertySheetWriter, TheRootKeepsItsId) {
  // The root is written under no name, and the writer skipped its "id" as
  // it skips a named object's: a style sheet edited in the IDE was stored
  // without "id: Kerf;", which other sheets inherit from it by.
  const char* const sheets[] = {
      "id: Kerf; include: \"plexa-styles.txt\"; Panel: { size: 1; };",
      "id: \"two words\"; list: [ { id: first; } ]; o: { id: inner; };",
  };
  const StringFormat format;
  for (const char* sheet : sheets) {
    Reference<Data::Dynamic> root = NewRoot();
    ASSERT_EQ(Read(format, *root, sheet), "") << sheet;
    Array<unsigned char> content;
    PackContent(*root, content);
    for (const std::string& text :
         {Write(format, *root), std::string(reinterpret_cast<const char*>(content.GetData()), content.GetSize())}) {
      Reference<Data::Dynamic> back = NewRoot();
      ASSERT_EQ(Read(format, *back, text), "") << text;
      EXPECT_EQ(Describe(*back), Describe(*root)) << text;
    }
  }
}

TEST(PropertySheetWriter, AnInheritGoesBeforeTheValuesBesideIt) {
  // A style sheet copies the base where "inherit" stands, over what came
  // before: written in key order, "size" went first and the base's size won,
  // so the IDE saved a sheet whose buttons took their base's size.
  const std::string text = Rewrite("B: { size: 24; padding: 2; inherit: Icon; zoom: 3; };");
  const std::size_t inherit = text.find("inherit: Icon;");
  ASSERT_NE(inherit, std::string::npos) << text;
  for (const char* value : {"size: 24;", "padding: 2;", "zoom: 3;"}) EXPECT_LT(inherit, text.find(value)) << text;
}

TEST(PropertySheetWriter, AnObjectNamedOnlyByItsIdIsWrittenTheSameEverySave) {
  // The object was written under its id, which the key map did not hold;
  // reading that text registered the name, so the next save wrote a key map
  // with one name more.
  const char* const sheets[] = {
      "$00000000: { id: named; x: 1; };",
      "$0a000000: { id: 'it''s'; };",
      "o: { $01000000: { id: inner; }; };",
  };
  for (const char* sheet : sheets) {
    const std::string first = Rewrite(sheet);
    EXPECT_EQ(Rewrite(first), first) << sheet;
  }
  Reference<Data::Dynamic> root = NewRoot();
  Data::Dynamic& keyMap = Format::InitaliseKeyMap(*root);
  Reference<Data::Dynamic> child = NewNode();
  Format::AddChildOrdered2(keyMap, *root, "unregistered", *child);
  const StringFormat format;
  const std::string first = Write(format, *root);
  Reference<Data::Dynamic> back = NewRoot();
  ASSERT_EQ(Read(format, *back, first), "") << first;
  EXPECT_EQ(Describe(*back), Describe(*root));
  EXPECT_EQ(Write(format, *back), first);
}

TEST(PropertySheetWriter, AnObjectWhoseIdIsTheKeyMapsNameStaysItself) {
  // Written under its id, "keymap:" at the top read back as the key map's
  // own entry, and the object was gone after one write and read.
  const char* const sheets[] = {
      "@e: {id:keymap;};",
      "$0b000000: { id: keymap; x: 1; };",
      "o: { k: { id: keymap; }; };",
  };
  const StringFormat format;
  for (const char* sheet : sheets) {
    Reference<Data::Dynamic> root = NewRoot();
    ASSERT_EQ(Read(format, *root, sheet), "") << sheet;
    const std::string text = Write(format, *root);
    Reference<Data::Dynamic> back = NewRoot();
    ASSERT_EQ(Read(format, *back, text), "") << text;
    EXPECT_EQ(Describe(*back), Describe(*root)) << text;
    EXPECT_EQ(Write(format, *back), text);
  }
}

// What the writer wrote before doubled quotes and names from "id": the key
// map under its "type" and ordered objects under references.
TEST(PropertySheetWriter, TextOfOlderWritersStaysReadable) {
  const std::string sheet =
      "@type keymap:\n{\n\tkeymap: keymap;\n\n\ttag: tag;\n\n\ttitle: title;\n};\n\n"
      "$b3d2b6dc:\n{\n\ttitle: \"C:\\dir\\\";\n\n\tempty: \"\";\n};\n\n";
  const StringFormat format;
  Reference<Data::Dynamic> root = NewRoot();
  ASSERT_EQ(Read(format, *root, sheet), "");
  EXPECT_EQ(Describe(*root), "keymap+1{empty=\"\" title=\"C:\\dir\\\"}");
  EXPECT_EQ(Text(Format::GetString(*Format::GetKeyMap(*root), Key32("title"))), "title");
}

const char* const kHostile[] = {
    "\"",
    "\"\"",
    "'",
    "''",
    "a\"b'c",
    "end\"",
    "\"; evil: 1; x: \"",
    "}; evil: {",
    "// not a comment",
    "/* nor this */",
    "#define x",
    "line\nbreak",
    "cr\r\nlf",
    "tab\there",
    "$0a000000",
    "@Font x:",
    "[1, 2]",
    "a | b",
    "caf\xe9 \xff",
    "",
    "-",
};

/// A tree with the hostile texts as values, names, ids and types.
Reference<Data::Dynamic> HostileTree() {
  Reference<Data::Dynamic> root = NewRoot();
  Data::Dynamic& keyMap = Format::InitaliseKeyMap(*root);
  Reference<Strings> all(new (Vantor::Heap{}) Strings());
  Reference<Nodes> nodes(new (Vantor::Heap{}) Nodes());
  for (const char* text : kHostile) {
    CString value(text);
    if (*text) Format::SetAttribute(keyMap, *root, text, value);
    all->GetValue().Append(CString(text));
    Reference<Data::Dynamic> child = NewNode();
    Format::AddChildOrdered2(keyMap, *root, text, *child);
    if (*text) TextSetter::Set(*child, kTypeKey, CString(text));
    CString inner(text);
    Format::SetAttribute(keyMap, *child, "v", inner);
    Reference<Data::Dynamic> element = NewNode();
    TextSetter::Set(*element, Key32("v"), CString(text));
    nodes->GetValue().Append(element);
  }
  Reference<Object> stored(all.Get());
  root->OnStoreObject(Address::Of<Strings>(Format::RegisterKey(keyMap, "all")), stored);
  stored = nodes.Get();
  root->OnStoreObject(Address::Of<Nodes>(Format::RegisterKey(keyMap, "nodes")), stored);
  stored = new (Vantor::Heap{}) Nodes();
  root->OnStoreObject(Address::Of<Nodes>(Format::RegisterKey(keyMap, "no nodes")), stored);
  stored = new (Vantor::Heap{}) Strings();
  root->OnStoreObject(Address::Of<Strings>(Format::RegisterKey(keyMap, "no strings")), stored);
  return root;
}

// Nothing was escaped: a quote in a value ended it early, and what followed
// was read as entries of their own.
TEST(PropertySheetWriter, HostileTextReadsBackAsItselfAndAddsNoEntries) {
  const StringFormat format;
  Reference<Data::Dynamic> tree = HostileTree();
  const std::string text = Write(format, *tree);
  Reference<Data::Dynamic> back = NewRoot();
  ASSERT_EQ(Read(format, *back, text), "") << text;
  EXPECT_EQ(Describe(*back), Describe(*tree)) << text;
  EXPECT_EQ(back->GetSize(), tree->GetSize() + 1) << "and the key map's reference";
  Data::Dynamic& names = *Format::GetKeyMap(*tree);
  Data::Dynamic& namesBack = *Format::GetKeyMap(*back);
  EXPECT_EQ(Describer(&namesBack).Node(namesBack), Describer(&names).Node(names));
  EXPECT_EQ(Write(format, *back), text);
}

TEST(PropertySheetWriter, ATreeThatHoldsItselfIsWrittenToTheDepthTheReaderTakes) {
  const StringFormat format;
  Reference<Data::Dynamic> root = NewRoot();
  Data::Dynamic& keyMap = Format::InitaliseKeyMap(*root);
  Reference<Data::Dynamic> loop = NewNode();
  Format::AddChild2(keyMap, *root, "loop", *loop);
  Format::AddChild2(keyMap, *loop, "loop", *loop);
  const std::string text = Write(format, *root);
  Reference<Data::Dynamic> back = NewRoot();
  EXPECT_EQ(Read(format, *back, text), "");
  // Break the cycle, or the tree would never be freed.
  loop->OnRemoveObject(Address::Of<Data::Dynamic>(Key32("loop")));
}

/// seed with random edits from the bytes that matter to the syntax.
std::string Mutate(std::string text, std::mt19937& random) {
  static constexpr char kBytes[] = "{}[]();:,>|-.@$'\"#/*\n\t ax1_\\\x80";
  const int edits = 1 + static_cast<int>(random() % 4);
  for (int i = 0; i < edits; ++i) {
    const std::size_t at = text.empty() ? 0 : random() % (text.size() + 1);
    const char byte = kBytes[random() % (sizeof kBytes - 1)];
    switch (random() % 3) {
      case 0:
        text.insert(at, 1, byte);
        break;
      case 1:
        if (at < text.size()) text[at] = byte;
        break;
      default:
        if (at < text.size()) text.erase(at, 1 + random() % 3);
    }
  }
  return text;
}

// Whatever a reader takes, its writer writes as text that reads back to the
// same tree; what it refuses, it refuses with one report.
TEST(PropertySheetWriter, WhatRandomTextReadsAsIsWrittenReadably) {
  const char* const seeds[] = {
      "a: 1; b: \"x y\"; c: [1, 2]; d: { e: f; };",
      "@Font F: { path: 'p'; }; l: [ {}, { x: -1.5; } ]; k: a | b;",
      "'q''s': \"say \"\"hi\"\"\"; $0a000000: ten; m: f(x: 1;);",
      "@Data::Dynamic n: []; @Float32 f: \"inf\", 2; z: $0aff, $;",
  };
  const StringFormat untyped;
  const TypedFormat typed;
  TypedFormat annotating;
  const bool on = true;
  annotating.OnSetProperty2(Address(RunTimeTypeIndex<bool>::value, TypedFormat::kAnnotateKey), &on);
  std::mt19937 random(20240611);
  unsigned int reads = 0;
  for (int round = 0; round < 3000; ++round) {
    const std::string sheet = Mutate(seeds[round % std::size(seeds)], random);
    for (const FormatImpl* format : {static_cast<const FormatImpl*>(&untyped), static_cast<const FormatImpl*>(&typed),
                                     static_cast<const FormatImpl*>(&annotating)}) {
      Reference<Data::Dynamic> root = NewRoot();
      ErrorLog log;
      const bool read = format->OnUnpack(
          {reinterpret_cast<const unsigned char*>(sheet.data()), static_cast<unsigned int>(sheet.size())}, *root, log);
      ASSERT_EQ(log.errors.size(), read ? 0u : 1u) << sheet;
      if (!read) continue;
      ++reads;
      const std::string text = Write(*format, *root);
      Reference<Data::Dynamic> back = NewRoot();
      ASSERT_EQ(Read(*format, *back, text), "") << sheet << "\n-- written as --\n" << text;
      ASSERT_EQ(Write(*format, *back), text) << sheet;
      if (format != &untyped) continue;
      // Without the key map block too, read as the whole text reads.
      Array<unsigned char> content;
      PackContent(*root, content);
      const std::string plain(reinterpret_cast<const char*>(content.GetData()), content.GetSize());
      Reference<Data::Dynamic> plainBack = NewRoot();
      ASSERT_EQ(Read(untyped, *plainBack, plain), "") << sheet << "\n-- written as --\n" << plain;
      ASSERT_EQ(Describe(*plainBack), Describe(*back)) << sheet << "\n-- written as --\n" << plain;
      Array<unsigned char> again;
      PackContent(*plainBack, again);
      ASSERT_EQ(std::string(reinterpret_cast<const char*>(again.GetData()), again.GetSize()), plain) << sheet;
    }
  }
  EXPECT_GT(reads, 1000u) << "enough of the edits still read";
}

}  // namespace
}  // namespace Vantor::File::PropertySheet
