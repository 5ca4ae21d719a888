#include "framework/core/file/PropertySheetContent.h"
#include "framework/core/file/PropertySheetStringFormat.h"
#include "framework/core/file/tests/PropertySheetTesting.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleTesting.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The IDE's property page stores a product sheet as the untyped writer packs
// it, and the program reads that text at its next start: every sheet the
// product carries must come back as the same tree. The writer used to drop
// the root's "id", so an edited kerf-styles.txt lost "id: Kerf;".

namespace Vantor::File::PropertySheet {
namespace {

using namespace Testing;

std::string Contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

/// The product's text resources that are property sheets, from the build's list (paths joined by "|").
std::vector<std::string> SheetPaths() {
  std::vector<std::string> sheets;
  std::stringstream list(KERF_PRODUCT_SHEETS);
  for (std::string path; std::getline(list, path, '|');)
    if (Contents(path).rfind("#propertysheet", 0) == 0) sheets.push_back(path);
  return sheets;
}

/// Equal descriptions, or where the first difference lies (a sheet's tree is long).
::testing::AssertionResult Same(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  const std::size_t from = at < 120 ? 0 : at - 120;
  return ::testing::AssertionFailure() << "differs at " << at << ":\n  " << actual.substr(from, 240)
                                       << "\nwhere it was\n  " << expected.substr(from, 240);
}

/// What the IDE's property page stores for the sheet text: the untyped tree packed.
std::string AsTheIDEWritesIt(const std::string& text, Reference<Data::Dynamic>& tree) {
  tree = NewRoot();
  const std::string errors = Read(StringFormat(), *tree, text);
  if (!errors.empty()) return "fails with " + errors;
  Array<unsigned char> packed;
  PackContent(*tree, packed);
  return std::string(reinterpret_cast<const char*>(packed.GetData()), packed.GetSize());
}

class ProductSheets : public GLX::Testing::HeldLibraryTest {
 protected:
  /// The style tree the GUI library's reader makes of text (its includes and inherits left aside).
  std::string Styles(const std::string& text) {
    const Reference<GLX::Style> root(new (Heap{}) GLX::Style(1.0f, Key32()));
    const bool read = mLibrary->GetStyleSheetFormat().OnUnpack(
        {reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned int>(text.size())}, *root,
        ErrorHandler());
    return read ? GLX::Testing::DescribeTree(*root) : "unreadable";
  }
};

TEST_F(ProductSheets, EachReadsBackAsTheSameTreeAfterTheIDEsWrite) {
  const std::vector<std::string> sheets = SheetPaths();
  ASSERT_GE(sheets.size(), 7u) << "the style, hint and editor sheets of the framework, shell, instrument and product";
  for (const std::string& path : sheets) {
    const std::string text = Contents(path);
    Reference<Data::Dynamic> tree;
    const std::string written = AsTheIDEWritesIt(text, tree);
    Reference<Data::Dynamic> back = NewRoot();
    ASSERT_EQ(Read(StringFormat(), *back, written), "") << path;
    EXPECT_TRUE(Same(Describe(*back), Describe(*tree))) << path;
    if (path.size() > 11 && path.compare(path.size() - 11, 11, "-styles.txt") == 0) {
      EXPECT_TRUE(Same(Styles(written), Styles(text))) << path << ": as the style sheet reader takes it";
    }
  }
}

}  // namespace
}  // namespace Vantor::File::PropertySheet
