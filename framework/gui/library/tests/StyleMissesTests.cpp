/*
 * Looks up styles that a small sheet lacks and checks how the library records them: one entry per
 * distinct miss, with its path, a count of the lookups and a single log line. The fixture reads
 * the sheet, finds its Content style and clears the record, so each test begins with no misses.
 * Other tests fix which lookups must not be recorded, how a state style passes the question to its
 * parent, and that a repeated miss makes no heap call.
 */
#include "framework/gui/library/StyleMisses.h"

#include "framework/core/file/PropertySheetText.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/StyleSheet.h"
#include "framework/gui/library/tests/StyleSheetFixture.h"
#include "framework/gui/render/tests/LogCapture.h"
#include "framework/testing/AudioThreadCounter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The lookups of named styles that found nothing: a view given the null style draws nothing and
// works on, so nobody saw the sheets lacking the styles the code asked for.

namespace Vantor::GLX::Testing {
namespace {

// Content has a plain child, Results, and a state, hover. Editor and Shop are left out on purpose,
// since the tests ask for them.
constexpr char kSheet[] = R"(
Nimbus:
{
	Content:
	{
		Results: { size: 1; };
		@State hover: { opacity: 0.5; };
	};
};
)";

class StyleMissesTest : public StyleSheetTest {
 protected:
  void SetUp() override {
    StyleSheetTest::SetUp();
    sheet = Read(Write("look-styles.txt", kSheet)).Get();
    content = &Child(Child(*sheet, "Nimbus"), "Content");
    // Done last, so that anything noted while the sheet was read and searched does not count in
    // the test.
    Misses().Clear();
  }
  void TearDown() override {
    // The sheet goes before the base fixture releases the library. content points into the sheet
    // without owning it and must not be used after this.
    sheet = nullptr;
    StyleSheetTest::TearDown();
  }

  static Detail::StyleMisses& Misses() { return library->GetStyleMisses(); }
  static Style& Null() { return *Vantor::Detail::NullInstance<Style>::instance; }
  // Passing the null style as the fallback is what makes a failed lookup count as a miss; another
  // fallback notes nothing.
  static Style& Child(Style& parent, const char* name) { return parent.QueryChildByID(Key32(name), Null()); }
  /// Each miss as its text and count.
  static std::vector<std::string> Seen() {
    std::vector<std::string> seen;
    for (const Detail::StyleMisses::Miss& miss : Misses().Get())
      seen.push_back(std::string(miss.text.GetData(), miss.text.GetSize()) + " x" + std::to_string(miss.count));
    return seen;
  }

  /// The sheet's reference to the key of name.
  static std::string Hex(const char* name) {
    CString text("$");
    File::PropertySheet::AppendKeyHex(text, Key32(name));
    return std::string(text.GetData(), text.GetSize());
  }
  std::string In() const { return " (" + mFolder + "/look-styles.txt)"; }

  Reference<StyleSheet, false> sheet;
  Style* content = nullptr;
};

TEST_F(StyleMissesTest, AMissingChildIsNotedByItsPathOnceAndCountedAtEachLookup) {
  LogCapture captured;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(&Child(*content, "Editor"), &Null());
  Child(*sheet, "Shop");
  // Styles that exist appear by name, while ids that no sheet names appear as their key in hex.
  // Shop is asked of the sheet itself, so its path is that key alone.
  EXPECT_EQ(Seen(), (std::vector<std::string>{"Nimbus > Content > " + Hex("Editor") + In() + " x3",
                                              Hex("Shop") + In() + " x1"}));
  ASSERT_EQ(Misses().Get().GetSize(), 2u);
  EXPECT_EQ(Misses().Get()[0].path.GetView().GetSize(), 3u);
  EXPECT_EQ(Misses().Get()[0].path[2], Key32("Editor"));
  // The log has the first lookup of each.
  ASSERT_EQ(captured.GetLines().size(), 2u);
  // Cuts the last three characters, " x3", because the log line carries no count.
  EXPECT_EQ(captured.GetLines()[0], "Style missing: " + Seen()[0].substr(0, Seen()[0].size() - 3));
}

TEST_F(StyleMissesTest, ANameTheSheetsGiveAnywhereNamesTheMissingId) {
  // Editor stands at the top level here, unrelated to Content, yet it is enough to turn the id
  // into a name. The reference keeps this sheet alive during the lookup.
  const Reference<StyleSheet> other = Read(Write("other-styles.txt", "Editor: { size: 2; };\n"));
  Child(*content, "Editor");
  ASSERT_EQ(Seen().size(), 1u);
  EXPECT_EQ(Seen()[0], "Nimbus > Content > Editor" + In() + " x1");
}

TEST_F(StyleMissesTest, ProbesFallbacksOtherThanTheNullStyleAndTheNullStyleItselfNoteNothing) {
  // FindChild returns a null pointer and takes no fallback, so callers can test for a style
  // without leaving a record.
  EXPECT_EQ(content->FindChild(Key32("Editor")), nullptr) << "a probe";
  EXPECT_EQ(&content->QueryChildByID(Key32("Editor"), *content), content) << "a fallback of the caller's";
  Child(Null(), "Editor");
  Child(*Vantor::Detail::NullInstance<StyleSheet>::instance, "Editor");
  EXPECT_EQ(&Child(*content, "Results"), content->FindChild(Key32("Results")));
  EXPECT_TRUE(Seen().empty());
}

TEST_F(StyleMissesTest, AStateStyleAsksItsParentWhichNotesTheMiss) {
  Style& hover = Child(*content, "hover");
  ASSERT_TRUE(hover.IsState());
  EXPECT_EQ(&Child(hover, "Results"), &Child(*content, "Results")) << "found through the parent";
  Child(hover, "Editor");
  ASSERT_EQ(Misses().Get().GetSize(), 1u);
  // The three keys are Nimbus, Content and Editor; noted from the state, the path would have hover
  // in it as well.
  EXPECT_EQ(Misses().Get()[0].path.GetSize(), 3u) << "the parent's path, not the state's";
}

TEST_F(StyleMissesTest, AValueAStyleNamesIsNotedWithItsKindAndName) {
  LogCapture captured;
  Detail::NoteStyleValueMiss(*content, "Image frame", "submenu");
  Detail::NoteStyleValueMiss(*content, "Image frame", "submenu");
  Detail::NoteStyleValueMiss(*content, "Font", "submenu");
  // The two entries read alike because the kind is not part of the text, but image frame and font
  // are counted apart, as 2 and 1. The kind shows in the log line below.
  EXPECT_EQ(Seen(), (std::vector<std::string>{"'submenu' at Nimbus > Content" + In() + " x2",
                                              "'submenu' at Nimbus > Content" + In() + " x1"}));
  ASSERT_EQ(captured.GetLines().size(), 2u);
  EXPECT_EQ(captured.GetLines()[1], "Font missing: 'submenu' at Nimbus > Content" + In());
}

TEST_F(StyleMissesTest, AMissSeenBeforeCostsNoHeapCall) {
  // The first lookup creates the entry and is made before counting starts; the 100 after it just
  // raise the count, to 101.
  Child(*content, "Editor");
  Vantor::Testing::AudioThreadCounter counter;
  for (int i = 0; i < 100; ++i) Child(*content, "Editor");
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(Misses().Get()[0].count, 101u);
}

TEST_F(StyleMissesTest, ClearingForgetsTheMissesSoTheNextLookupIsLoggedAgain) {
  Child(*content, "Editor");
  Misses().Clear();
  // Capturing begins after the first lookup, so the one line expected belongs to the lookup that
  // follows the clearing.
  LogCapture captured;
  Child(*content, "Editor");
  EXPECT_EQ(captured.GetLines().size(), 1u);
  EXPECT_EQ(Misses().Get()[0].count, 1u);
}

}  // namespace
}  // namespace Vantor::GLX::Testing
