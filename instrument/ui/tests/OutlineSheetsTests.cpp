/*
 * Parses two embedded property sheets into trees of Dynamic nodes and checks the names and order
 * of their blocks. The fixture's Read fills the one root it owns; Children lists the blocks
 * directly under a node, and Child finds one of them so that a test can go a level down. The nodes
 * found belong to that root, so they are good only until the next Read resets it.
 */
#include "framework/core/Dynamic.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/PropertySheetFormat.h"
#include "framework/core/file/tests/PropertySheetTesting.h"
#include "instrument/ui/tests/ViewResourcesTesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The two sheets embedded for neighbouring readers, the Nimbus publishing
// editor's and the documentation console's, as "#propertysheet" text.

namespace Plexa::Testing {
namespace {

namespace Sheet = Vantor::File::PropertySheet;

std::string Text(Vantor::CStringView text) { return std::string(text.GetData(), text.GetSize()); }

/// "id" (or, lacking one, "type") of every object child of node, in order.
std::vector<std::string> Children(Vantor::Data::Dynamic& node, Vantor::Data::Dynamic* skip = nullptr) {
  std::vector<std::string> names;
  // Only values of type Dynamic are visited, which makes the cast in the callback valid and keeps
  // plain properties such as "include" out of the list.
  Sheet::Format::ForEach(node, Vantor::RunTimeTypeIndex<Vantor::Data::Dynamic>::value,
                         [&](Vantor::Key32, Vantor::Object& value) {
                           auto& child = static_cast<Vantor::Data::Dynamic&>(value);
                           if (&child == skip) return;
                           const Vantor::CStringView id = Sheet::Format::GetString(child, Sheet::kIdKey);
                           names.push_back(Text(id.Empty() ? Sheet::Format::GetString(child, Sheet::kTypeKey) : id));
                         });
  return names;
}

// Matches the id alone, without the fallback to the type that Children has, so a block that
// Children names by its type is not found here. With duplicate ids the first wins, and null means
// none.
Vantor::Data::Dynamic* Child(Vantor::Data::Dynamic& node, const std::string& id) {
  Vantor::Data::Dynamic* found = nullptr;
  Sheet::Format::ForEach(node, Vantor::RunTimeTypeIndex<Vantor::Data::Dynamic>::value,
                         [&](Vantor::Key32, Vantor::Object& value) {
                           auto& child = static_cast<Vantor::Data::Dynamic&>(value);
                           if (!found && Text(Sheet::Format::GetString(child, Sheet::kIdKey)) == id) found = &child;
                         });
  return found;
}

class OutlineSheet : public ::testing::Test {
 protected:
  Vantor::Data::Dynamic& Read(const char* name) {
    // Clears what an earlier sheet left in the root, as the same object is filled each time.
    Sheet::kStringFormat.OnReset(mRoot);
    // The reader returns its error as text, so an empty string means success.
    EXPECT_EQ(Sheet::Testing::Read(Sheet::kStringFormat, mRoot, SourceBytes(name)), "") << name;
    return mRoot;
  }
  Vantor::Data::Dynamic mRoot;
};

TEST_F(OutlineSheet, TheDocumentationSheetIncludesTheToolkitSheetAndHoldsItsFontsAndPanels) {
  Vantor::Data::Dynamic& root = Read("documentation-styles.txt");
  EXPECT_EQ(Text(Sheet::Format::GetString(root, Vantor::Key32("include"))), "vantor-styles.txt");
  // The key map is itself a Dynamic child of the root, so it is passed as the node to skip and
  // does not count as a block.
  EXPECT_EQ(Children(root, Sheet::Format::GetKeyMap(root)),
            (std::vector<std::string>{"Small", "SmallBold", "ExtraSmallBold", "Button", "Panel"}));
  Vantor::Data::Dynamic* panel = Child(root, "Panel");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(Children(*panel),
            (std::vector<std::string>{"Menu", "Header", "Overlay", "Query", "InfoBar", "Results", "Editor", "Info"}));
}

TEST_F(OutlineSheet, TheNimbusEditorSheetNamesItsBlocksByTheirIds) {
  Vantor::Data::Dynamic& root = Read("nimbus-editor.txt");
  EXPECT_EQ(Children(root, Sheet::Format::GetKeyMap(root)),
            (std::vector<std::string>{"/plexa-styles.xml", "Small", "Small-Bold", "Small-Italic", "Medium",
                                      "Medium-Bold", "nimbus", "View"}));
  Vantor::Data::Dynamic* view = Child(root, "View");
  // Ends the test here if the block is missing, because the next line dereferences it.
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(Children(*view), (std::vector<std::string>{"Bar", "Button", "Database", "Editor", "Markup"}));
}

}  // namespace
}  // namespace Plexa::Testing
