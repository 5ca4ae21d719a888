/*
 * Follows sheets through reading, editing and writing to check that each value keeps its spelling:
 * bare, single quoted, double quoted or as a list. Content does the round trip for one sheet,
 * reading it with StringFormat and writing the entries with PackContent. The remaining tests
 * change the text in between, build values by hand, or read the written sheet back and compare the
 * trees. The rule behind them all is that a value is written bare only if it reads back as the
 * same text.
 */
#include "framework/core/file/PropertySheetContent.h"
#include "framework/core/file/PropertySheetStringFormat.h"
#include "framework/core/file/PropertySheetTypedFormat.h"
#include "framework/core/file/tests/PropertySheetTesting.h"

#include <gtest/gtest.h>

// The untyped writer spells each value as it was read, so readers that go
// by spelling (style sheets, the typed format) read a rewritten sheet as
// they read the original. It used to quote every number but a plain
// integer and every list, so a style sheet saved from the property editor
// lost its numbers and colours.

namespace Vantor::File::PropertySheet {
namespace {

using namespace Testing;

/// The entries the untyped format writes for sheet, key map left out.
std::string Content(const std::string& sheet) {
  const StringFormat format;
  Reference<Data::Dynamic> root = NewRoot();
  const std::string errors = Read(format, *root, sheet);
  if (!errors.empty()) return "fails with " + errors;
  Array<unsigned char> bytes;
  PackContent(*root, bytes);
  // Built from pointer and size, so nothing depends on a zero behind the packed bytes.
  return std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
}

// Spacing and separators are evened out, so > comes back as a comma and a bracketed list gets one
// element to a line. A list has one spelling for all its elements: in [1, - 2] the text "- 2"
// cannot stand bare, so "1" is quoted as well.
TEST(PropertySheetSpelling, ValuesAreWrittenAsTheyWereRead) {
  const struct {
    const char* sheet;
    const char* written;
  } cases[] = {
      {"a: 0.5;", "a: 0.5;\n\n"},
      {"a: -1;", "a: -1;\n\n"},
      {"a: 42;", "a: 42;\n\n"},
      {"a: 0.5, 0.5, 1, -2;", "a: 0.5, 0.5, 1, -2;\n\n"},
      {"a: IDE > Button;", "a: IDE, Button;\n\n"},
      {"a: x y;", "a: x y;\n\n"},
      {"a: 1.5.3;", "a: 1.5.3;\n\n"},
      {"a: $0a000000;", "a: $0a000000;\n\n"},
      {"a: \"q\";", "a: \"q\";\n\n"},
      {"a: \"0.5\";", "a: \"0.5\";\n\n"},
      {"a: \"say \"\"hi\"\"\";", "a: \"say \"\"hi\"\"\";\n\n"},
      {"a: 'fonts/r.ttf';", "a: 'fonts/r.ttf';\n\n"},
      {"a: 'it''s';", "a: 'it''s';\n\n"},
      {"a: 'x', 'y z';", "a: 'x', 'y z';\n\n"},
      {"a: [1, 0.5];", "a:\n[\n\t1,\n\t0.5\n];\n\n"},
      {"a: [\"x\", \"0.5\"];", "a:\n[\n\t\"x\",\n\t\"0.5\"\n];\n\n"},
      {"a: ['x', 'y'];", "a:\n[\n\t'x',\n\t'y'\n];\n\n"},
      {"a: [1, - 2];", "a:\n[\n\t\"1\",\n\t\"- 2\"\n];\n\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Content(c.sheet), c.written) << c.sheet;
}

// The spelling belongs to the stored value and outlives a change of its text. A bare value falls
// back to double quotes when the new text needs them: the semicolon in "two; words" would end the
// entry early, and an empty text would leave "a: ;", which is an error. A quoted value stays
// quoted even where the new text could stand bare.
TEST(PropertySheetSpelling, AnEditedValueKeepsItsSpellingWhileItsTextAllows) {
  const struct {
    const char* sheet;
    const char* text;
    const char* written;
  } cases[] = {
      {"a: 0.5;", "0.75", "a: 0.75;\n\n"},
      {"a: 0.5;", "1, 0, 0, 1", "a: 1, 0, 0, 1;\n\n"},
      {"a: 0.5;", "-3", "a: -3;\n\n"},
      {"a: 0.5;", "two; words", "a: \"two; words\";\n\n"},
      {"a: 0.5;", "", "a: \"\";\n\n"},
      {"a: center;", "left", "a: left;\n\n"},
      {"a: \"text\";", "word", "a: \"word\";\n\n"},
      {"a: 'name';", "other name", "a: 'other name';\n\n"},
  };
  const StringFormat format;
  for (const auto& c : cases) {
    Reference<Data::Dynamic> root = NewRoot();
    ASSERT_EQ(Read(format, *root, c.sheet), "");
    CString text(c.text);
    // Replaces only the text inside the entry that was read, so how it was spelled is still known
    // to the writer.
    Format::SetAttribute(*Format::GetKeyMap(*root), *root, "a", text);
    Array<unsigned char> bytes;
    PackContent(*root, bytes);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize()), c.written)
        << c.sheet << " edited to " << c.text;
  }
}

// Asking for a bare value is a wish, not an order. The writer quotes texts that would change or
// fail when read: outer spaces would be lost, // would start a comment, and a lone minus is not a
// value.
TEST(PropertySheetSpelling, AValueMadeByHandIsBareWhenItReadsBackAsItself) {
  const struct {
    const char* text;
    const char* written;
  } cases[] = {
      {"0.5", "a: 0.5;\n\n"},
      {"0.5, 1", "a: 0.5, 1;\n\n"},
      {"a;b", "a: \"a;b\";\n\n"},
      {" 1", "a: \" 1\";\n\n"},
      {"1 ", "a: \"1 \";\n\n"},
      {"-", "a: \"-\";\n\n"},
      {".5", "a: \".5\";\n\n"},
      {"a // b", "a: \"a // b\";\n\n"},
      {"x, $y", "a: \"x, $y\";\n\n"},
      {"caf\xe9", "a: \"caf\xe9\";\n\n"},
      {"-\xe9", "a: \"-\xe9\";\n\n"},
  };
  for (const auto& c : cases) {
    Reference<Data::Dynamic> root = NewRoot();
    Data::Dynamic& keyMap = Format::InitaliseKeyMap(*root);
    // OnStoreObject takes its reference as a changeable argument, so a named Reference<Object> is
    // needed and a temporary would not do.
    Reference<Object> value(MakeBareValue(c.text).Get());
    // Registering the name comes along with the key; without it the writer could not spell the
    // entry as a.
    root->OnStoreObject(Address::Of<String>(Format::RegisterKey(keyMap, "a")), value);
    Array<unsigned char> bytes;
    PackContent(*root, bytes);
    const std::string text(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
    EXPECT_EQ(text, c.written) << c.text;
    Reference<Data::Dynamic> back = NewRoot();
    ASSERT_EQ(Read(StringFormat(), *back, text), "") << text;
    // The second half of the rule: whether bare or quoted, the written form must give exactly the
    // text that went in.
    EXPECT_EQ(Describe(*back), "a=\"" + std::string(c.text) + "\"") << "reads back as itself";
  }
}

// A sheet rewritten by the untyped format reads typed as the original does:
// a typed reader tells numbers, names and texts apart by their spelling.
TEST(PropertySheetSpelling, ARewrittenSheetReadsTypedAsTheOriginal) {
  const char* const sheets[] = {
      "size: 12; opacity: 0.5; colour: 0.2, 0.4, 1, 1; offset: -3;",
      "font: RobotoSmall; path: 'fonts/r.ttf'; title: \"Main Menu\"; word: \"q\";",
      "list: [1, 0.5]; names: [a, b]; texts: [\"x\", \"y\"];",
      "Panel: { inherit: IDE > Button; Inner: { size: 5; }; };",
  };
  const StringFormat untyped;
  const TypedFormat typed;
  // Each sheet is read typed twice, once as it stands and once after the untyped format has
  // rewritten it. Any number that came back quoted, or text that came back bare, would make the
  // two trees differ.
  for (const char* sheet : sheets) {
    Reference<Data::Dynamic> original = NewRoot();
    ASSERT_EQ(Read(typed, *original, sheet), "") << sheet;
    Reference<Data::Dynamic> rewritten = NewRoot();
    const std::string text = Content(sheet);
    ASSERT_EQ(Read(typed, *rewritten, text), "") << text;
    EXPECT_EQ(Describe(*rewritten), Describe(*original)) << text;
  }
}

TEST(PropertySheetSpelling, ContentLeavesOutTheKeyMapAndReadsBackTheSame) {
  const char* const sheets[] = {
      "",
      "#propertysheet\nPanel:\n{\n\tsize: 10;\n};\n",
      "@Font RobotoSmall: { path: 'fonts/r.ttf'; size: 12; }; @Font: { }; list: [ { id: first; x: 1; }, {} ];",
      "'a b': \"say \"\"hi\"\"\"; $0a000000: ten; o: { $01000000: { id: inner; }; };",
  };
  const StringFormat format;
  for (const char* sheet : sheets) {
    const std::string content = Content(sheet);
    EXPECT_EQ(content.find("keymap"), std::string::npos) << content;
    Reference<Data::Dynamic> root = NewRoot();
    ASSERT_EQ(Read(format, *root, sheet), "");
    Reference<Data::Dynamic> back = NewRoot();
    ASSERT_EQ(Read(format, *back, content), "") << content;
    EXPECT_EQ(Describe(*back), Describe(*root)) << content;
    // One pass settles the layout: writing what was written must change nothing, or a sheet would
    // drift with every save.
    EXPECT_EQ(Content(content), content) << "written the same again";
    // The whole pack still carries the key map, names it holds unused included.
    EXPECT_NE(Write(format, *root).find("keymap:"), std::string::npos);
  }
}

}  // namespace
}  // namespace Vantor::File::PropertySheet
