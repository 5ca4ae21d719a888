/*
 * Puts an info panel on a shop with its own product and content databases and watches two things:
 * the objects inside the panel's description and the panel's pending-update bit. The fixture
 * builds all of it anew for each test. A test then plays the host, either calling OnUpdate
 * directly or running a frame over the holder the panel sits in, and hands OnDownload the path of
 * a file it wrote itself.
 */
#include "instrument/ui/InfoPanel.h"

#include "framework/gui/tree/Context.h"
#include "framework/gui/widgets/tests/SplitPanes.h"
#include "instrument/ui/Markup.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "instrument/ui/tests/ShopTesting.h"
#include "instrument/ui/tests/ViewManagerTesting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

// The info panel of a shop: what it shows without a product filter, and
// when a downloaded description redraws it.

namespace Plexa::Nimbus {
namespace {

namespace GLX = Vantor::GLX;
using Quarry::Testing::CloudDatabase;

class InfoPanelTest : public Quarry::Testing::ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    products = new (Vantor::Heap{}) CloudDatabase(Testing::kProductSchema, Vantor::Key32(11u));
    content = new (Vantor::Heap{}) CloudDatabase(Testing::kContentSchema, Vantor::Key32(12u));
    shop = new (Vantor::Heap{}) Shop(*products, *content,
                                     *Quarry::Database::GetColumnByID(content->GetTable(), kVolume));
    view = Quarry::DatabaseView::Create(*content).Get();
    panel = new (Vantor::Heap{}) InfoPanel(*shop, *view);
    root = new (Vantor::Heap{}) GLX::Testing::Holder();
    panel->SetParent(*root);
    // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer to a
    // literal; afterwards it holds the finished path.
    char pattern[] = "/tmp/infopanel-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home = pattern;
  }
  // The fixture lets go of users before what they were built on: the panel before its view and
  // shop, the shop before the two databases.
  void TearDown() override {
    std::filesystem::remove_all(home);
    root = nullptr;
    panel = nullptr;
    view = nullptr;
    shop = nullptr;
    content = nullptr;
    products = nullptr;
    ViewTest::TearDown();
  }
  bool UpdatePending() const { return (panel->GetDirtyBits() & GLX::Core::Object::kDirtyUpdate) != 0; }
  /// The update and refresh passes, as a frame runs them.
  void Frame() {
    const GLX::Core::Context access;
    GLX::Core::Object::Internal::Visit(*root);
  }

  Vantor::Reference<CloudDatabase, false> products;
  Vantor::Reference<CloudDatabase, false> content;
  Vantor::Reference<Shop, false> shop;
  Vantor::Reference<Quarry::DatabaseView, false> view;
  Vantor::Reference<InfoPanel, false> panel;
  Vantor::Reference<GLX::Object, false> root;
  std::string home;
};

TEST_F(InfoPanelTest, WithoutAProductFilterTheDescriptionIsCleared) {
  // Without something to clear, an empty description would prove nothing, hence the heading and
  // the check that it became one child.
  const std::string markup = "#h1 Stale\n";
  ParseMarkup({reinterpret_cast<const unsigned char*>(markup.data()), static_cast<unsigned int>(markup.size())},
              panel->GetDescription());
  ASSERT_EQ(Testing::ChildrenOf(panel->GetDescription()).size(), 1u);
  panel->OnUpdate();
  EXPECT_TRUE(Testing::ChildrenOf(panel->GetDescription()).empty());
}

TEST_F(InfoPanelTest, ADownloadRedrawsOnlyWhenItsBytesAreNew) {
  const std::string path = home + "/description";
  // One wide character per char is right for ASCII only, which this path is.
  Vantor::WString wide;
  for (const char c : path) wide.Append(static_cast<wchar_t>(c));
  std::ofstream(path) << "#p One\n";
  struct Step {
    const char* bytes;  ///< null: the file stays
    bool update;
  };
  // The first download counts as new because the panel has seen no bytes yet. The last step does
  // rewrite the file, but with equal bytes, so content decides and not the act of writing.
  const Step steps[] = {{nullptr, true}, {nullptr, false}, {"#p Two\n", true}, {"#p Two\n", false}};
  for (const Step& step : steps) {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // OnDownload runs.
    if (step.bytes) std::ofstream(path) << step.bytes;
    // Clears the bit the previous step may have set; otherwise a step expecting false would see
    // the old request.
    Frame();
    ASSERT_FALSE(UpdatePending());
    panel->OnDownload(wide);
    EXPECT_EQ(UpdatePending(), step.update) << (step.bytes ? step.bytes : "same file");
  }
}

}  // namespace
}  // namespace Plexa::Nimbus
