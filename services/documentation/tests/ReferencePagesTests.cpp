#include "services/documentation/tests/DocumentationTesting.h"
#include "services/documentation/tests/TestBindings.h"

#include "framework/script/Library.h"
#include "services/documentation/DocumentationWriter.h"
#include "services/documentation/MemoryDocumentation.h"
#include "services/documentation/ReferencePages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// The reference's pages of the test bindings (TestBindings.h), documented
// into a database held in memory as the reference's program documents Kerf's.

namespace Creator::Testing {
namespace {

class ReferencePagesTest : public DocumentationTest {
 protected:
  ReferencePagesTest() { mStartsServer = false; }

  ReferencePages Write(ReferenceGaps& gaps) {
    const Vantor::Reference<MemoryDocumentation> database = MemoryDocumentation::Create();
    UpdateDocumentation(*mEnvironment, Vantor::CStringView("reference"), *database);
    database->ListNamespaces();
    const DocumentedContext contexts[] = {{"test", database.Get()}};
    return MakeReferencePages(contexts, "Title", "Introduction.", &gaps);
  }

  static bool Holds(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  }

  Vantor::Reference<Vantor::VM::Library, false> mScripts{&Vantor::VM::AquireLibrary()};
  Vantor::Reference<Vantor::VM::TBindings> mEnvironment = MakeTestBindings();
};

TEST_F(ReferencePagesTest, ArgumentsReadByTheirNamesAndEachNameSaysWhatItIs) {
  // Every argument used to read p1, p2 ..., and no name said what it was.
  ReferenceGaps gaps;
  const ReferencePages pages = Write(gaps);
  const struct {
    const char* page;
    const char* text;
  } written[] = {
      // Overloads that say different things say them on their lines.
      {"Core.md",
       "    Float32 Fade(Float32 level)  // Silence at once.\n"
       "    Float32 Fade(Float32 level, Int32 frames)  // The level after frames of fading.\n"},
      // An argument without a name shows its label.
      {"Core.md", "    Float32 Blend(Int32 p1, Float32 p2)\n"},
      // A template function, named as its instance over the placeholders, without a result of its own.
      {"Core.md", "### `Pick@TYPE`\n\ntest\n\nThe value at index.\n\n    Pick@TYPE(Int32 index, TYPE value)\n"},
      {"Core.md", "### `List@TYPE`\n\nvalue; test\n\nElements in a row.\n"},
      {"N.md", "### `N::Circle`\n\nobject; test\n\nA round shape.\n"},
      // A method's one description heads its overloads; its object is not named.
      {"N.md", "    // The area of the circle.\n    Float32 Area()\n    Float32 Area(Int32 steps)\n"},
      {"N.md", "### `N::kAnswer`\n\n`Int32`; test\n\nThe answer.\n"},
      {"N.md", "### `N::theShape`\n\n`N::Shape`; test\n\nThe one shape.\n"},
  };
  for (const auto& each : written) {
    ASSERT_EQ(pages.count(each.page), 1u) << each.page;
    EXPECT_NE(pages.at(each.page).find(each.text), std::string::npos) << each.page << " lacks\n" << each.text;
  }

  const struct {
    const char* name;
    bool unnamed;
    bool undescribed;
  } names[] = {
      {"Fade", false, false},       {"Pick@TYPE", false, false}, {"N::Circle::Area", false, false},
      {"N::kAnswer", false, false}, {"Blend", true, true},       {"Mix", true, true},
      {"N::Shape", false, true},    {"N::Circle", true, false},  // its opCreate(Float32) names nothing
      {"Point", true, true},                                     // a member whose name nobody interned
  };
  for (const auto& each : names) {
    EXPECT_EQ(Holds(gaps.unnamed, each.name), each.unnamed) << each.name;
    EXPECT_EQ(Holds(gaps.undescribed, each.name), each.undescribed) << each.name;
  }
}

}  // namespace
}  // namespace Creator::Testing
