/*
 * Renders a shop view built from three product rows and five content rows and compares the pixels
 * with stored PNG pictures. SetUp writes the cover and description files to the places the product
 * database names for its chunks, then builds the shop, the view and its window on top. The tests
 * pick tabs and query stages, let frames pass through Visit, check the widgets and hand the result
 * of Draw to Compare. The chunk paths are relative, so the working folder has to stay the shell's
 * home until TearDown.
 */
#include "instrument/ui/ShopView.h"

#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/tests/QuietWindow.h"
#include "instrument/engine/Class.h"
#include "instrument/ui/InfoPanel.h"
#include "instrument/ui/Styles.h"
#include "instrument/ui/tests/ShellPictureTest.h"
#include "instrument/ui/tests/ShopTesting.h"
#include "instrument/ui/tests/ViewManagerTesting.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

// The shop's "Browse" view of a content database as the framework's sheet
// draws it, by the OpenGL renderer under Xvfb on both paths: the products
// as thumbnails with their cover art in the query area over the results,
// and the "Info" panel with the description of the product filtered for.
// The cover art and the description lie in the product database's chunk
// cache, as after their download. Both paths are compared with
// tests/data/shop-*.png; KERF_UPDATE_REFERENCES=1 writes those from the
// shaders path instead, KERF_WRITE_PICTURES=<folder> the drawn pictures.

namespace Plexa::Nimbus {
namespace {

namespace GLX = Vantor::GLX;
using Quarry::Testing::CloudDatabase;
using Vantor::System::Common::Testing::Picture;

// Layout, canvas and comparison share this size, so changing it calls for new reference pictures.
constexpr int kWidth = 480, kHeight = 240;
// Stored as the single relevance entry of each product and also given to the shop as the
// customer's ID, so that the two match.
constexpr std::uint32_t kRunningID = 77;

/// The content of the shop: the volume key, the file and the product tag.
constexpr char kContentSchema[] = R"(<S><Structure><CString id="Name"/><UInt32 id="Volume"/>
<CString id="Path"/><Enum id="FileType"/><Tags id="Product"/></Structure></S>)";

// Has seven top-level elements: summary, heading, paragraph, list, rule, heading, paragraph. The
// info test counts them; the paragraph inside the summary and the two list items do not add to
// that number.
constexpr char kDescription[] = R"(<Summary>
#p Dusty drum loops from a cellar studio.
</Summary>
#h1 Inside
#p Forty loops at 90 to 120 BPM, each in three variations.
<List>
#i WAV, 24 bit
#i Tempo tagged
</List>
<br></br>
#h2 Requirements
#p Kerf 1.2 or later.
)";

/// A cover of 48 x 48 in two colours, split on a diagonal.
bool WriteCover(const std::string& path, const unsigned char (&one)[3], const unsigned char (&two)[3]) {
  constexpr int kSide = 48;
  std::vector<unsigned char> pixels(kSide * kSide * 3);
  // The colour changes where x + y reaches 48: in row 10, x = 37 still gets the first colour and x
  // = 38 the second. Pixels are packed, so x = 1, y = 2 starts at byte (2 * 48 + 1) * 3 = 291.
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) std::memcpy(&pixels[(y * kSide + x) * 3], x + y < kSide ? one : two, 3);
  // libpng opens the file but creates no folders, so the chunk's folder has to exist first.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kSide;
  image.height = kSide;
  image.format = PNG_FORMAT_RGB;
  // A row stride of 0 tells libpng that the rows follow each other without padding; the result is
  // nonzero on success.
  return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
}

// Gives an empty Picture if the file is missing or cannot be decoded; the width check in
// CompareWith then reports the missing reference.
Picture ReadPNG(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // Set after the header is read, which fills in the file's own format. It makes libpng convert to
  // 8-bit RGB, so the buffer has three bytes per pixel, as drawn pictures do: 480 * 240 * 3 =
  // 345600.
  image.format = PNG_FORMAT_RGB;
  Picture picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.bytes.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.bytes.data(), 0, nullptr)) return {};
  return picture;
}

bool WritePNG(const Picture& picture, const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, picture.bytes.data(), 0, nullptr) != 0;
}

// Holds one complete shop per test. The parameter picks the drawing path, and everything else is
// the same for both, which is why one reference can serve them.
class ShopPictureTest : public Plexa::Testing::ShellPictureTest {
 protected:
  ShopPictureTest() : ShellPictureTest(kWidth, kHeight) {}
  void SetUp() override {
    // Checked before OpenDrawing, which needs an X display for its renderer.
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    mStill.emplace();
    OpenDrawing();
    // The skip macro returns only from OpenDrawing itself, so without this check SetUp would go on
    // with no renderer or library.
    if (IsSkipped()) return;
    StoreSheetScaleOne(mClass);
    mStyles = &Styles::Aquire(mClass);

    // The test databases have no session, so their chunk paths are relative:
    // the test works in its home.
    mOldFolder = std::filesystem::current_path();
    // From here on the relative chunk paths resolve inside the shell's home, both for the files
    // written below and for the database that reads them.
    std::filesystem::current_path(mHome);
    mProducts = new (Vantor::Heap{}) CloudDatabase(Testing::kProductSchema, Vantor::Key32(11u));
    mProducts->chunksArrive = true;
    mContent = new (Vantor::Heap{}) CloudDatabase(kContentSchema, Vantor::Key32(12u));
    // One entry of four bytes, shared by all three products so that each is offered to the
    // customer.
    const std::vector<unsigned char> ours = Testing::Entries({kRunningID});
    Testing::AddProduct(*mProducts, {1, "Dust", "DustVol", ours});
    Testing::AddProduct(*mProducts, {2, "Glass", "GlassVol", ours});
    Testing::AddProduct(*mProducts, {3, "Plain", "PlainVol", ours});
    AddContent("DustVol", 21, "Dust Kick", "Dust");
    AddContent("DustVol", 22, "Dust Loop 96", "Dust");
    AddContent("GlassVol", 23, "Glass Pad", "Glass");
    AddContent("PlainVol", 24, "Plain Hat", "Plain");
    // No product has this volume. The row proves the shop's filter: five rows are stored, and the
    // browse test expects four results.
    AddContent("NobodyVol", 25, "Nobody's", "Nobody");
    const unsigned char amber[3] = {220, 150, 40}, brown[3] = {90, 50, 20};
    const unsigned char teal[3] = {40, 170, 180}, navy[3] = {20, 40, 110};
    ASSERT_TRUE(WriteCover(ChunkPath(1, "CoverArt"), amber, brown));
    ASSERT_TRUE(WriteCover(ChunkPath(2, "CoverArt"), teal, navy));
    // "Plain" has no cover art: its thumbnail keeps the shop's icon.
    const std::string description = ChunkPath(1, "Description");
    // An output stream does not create folders, so the description's has to be there before it is
    // opened.
    std::filesystem::create_directories(std::filesystem::path(description).parent_path());
    std::ofstream(description, std::ios::binary) << kDescription;

    // Open, as the record store leaves a database: no "Initalising" overlay.
    mProducts->EndActivity(Vantor::WStringView());
    mContent->EndActivity(Vantor::WStringView());
    mShop = new (Vantor::Heap{})
        Shop(*mProducts, *mContent, *Quarry::Database::GetColumnByID(mContent->GetTable(), kVolume));
    mShop->SetCustomer({kRunningID, Vantor::Key32("Kerf")});
    // The "Info" tab that both tests look for comes from the shop, so the shop has to be an
    // extension of the content database.
    mContent->AddExtension(*mShop);
    mRoot = new (Vantor::Heap{}) GLX::Object();
    mRoot->SetAxis(true, false, false, false);
    mRoot->GetLayoutData().measured_size = {kWidth, kHeight};
    mView = Quarry::DatabaseView::Create(*mContent).Get();
    mView->SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
    mView->SetParent(*mRoot);
    mView->SetStyle(const_cast<GLX::Style&>(mStyles->Get(StyleID::kNimbus))
                        .QueryChildByID(Vantor::Key32("Content"), *Vantor::Detail::NullInstance<GLX::Style>::instance));
    auto& impl = static_cast<Quarry::DatabaseViewImpl&>(*mView);
    impl.SetViewFlags(mFlags);
    mWindow = new (Vantor::Heap{}) GLX::Testing::QuietWindow();
    mWindow->SetContent(*mRoot);
    // An empty chain picks no product, so the results of all three remain. The stage itself is
    // still needed: Tags looks up the filter widget by its column.
    ASSERT_TRUE(mView->GetQuery().SetStage(kProduct, Quarry::Query::TagChain()));
    Visit();
  }
  // Lets go from the outside in: the window before its content, the view before the shop, the shop
  // before the databases it was built on. All of that happens before the library and the shell
  // close.
  void TearDown() override {
    mWindow = nullptr;
    mView = nullptr;
    mRoot = nullptr;
    mShop = nullptr;
    mContent = nullptr;
    mProducts = nullptr;
    mStyles = nullptr;
    CloseDrawing();
    // Empty if SetUp was skipped before changing the folder; gtest runs TearDown in that case too.
    if (!mOldFolder.empty()) std::filesystem::current_path(mOldFolder);
    ShellTest::TearDown();
    mStill.reset();
  }

  // Narrows the path character by character, which is right only for ASCII paths. The result is
  // valid only while the working folder is the shell's home.
  std::string ChunkPath(std::uint32_t uid, const char* chunk) const {
    const Vantor::WString path = mProducts->GetChunkPath(uid, Vantor::Key32(chunk));
    return std::string(path.begin(), path.end());
  }
  void AddContent(const std::string& volume, std::uint32_t uid, const std::string& name, const std::string& product) {
    Vantor::Data::Dynamic record;
    // The content column is a number, so the volume's name is stored as its key value; products
    // store the name itself.
    Quarry::SetMetaData(record, Quarry::DataType::kUInt32, kVolume, Vantor::Key32(Testing::View(volume)).GetValue(),
                        false);
    Quarry::SetMetaData(record, Quarry::DataType::kCString, kPath, Testing::View("Loops/"), false);
    Quarry::SetMetaData(record, Quarry::DataType::kCString, kName, Testing::View(name), false);
    Quarry::SetMetaData(record, Quarry::DataType::kEnum, kFileType, Testing::View("WAV"), false);
    // The tags are passed as an array view, here of length one over this local, which has to live
    // until the call returns.
    const Vantor::CStringView tag = Testing::View(product);
    Quarry::SetMetaData(record, Quarry::DataType::kTags, kProduct,
                        Vantor::ArrayViewOfType<const Vantor::CStringView>(&tag, 1), false);
    ORV::Database::Table::RecordType row = mContent->GetTable().AddRecord();
    Quarry::MetaDataToRecord(record, row);
    row.Write(*Quarry::Database::GetColumnByID(mContent->GetTable(), Quarry::kUniqueIDColumn), &uid);
  }

  /// Frames: the clocks, then the update and layout passes.
  void Visit() {
    // Repeated so that what one round's clock or layout changes can be taken up by the next; a
    // test that changes the view has to call this before it looks at the widgets.
    for (int pass = 0; pass < 4; ++pass) {
      GLX::Core::Desktop::OnClock(nullptr);
      const GLX::Core::Context access;
      mRoot->SetRect({0, 0, kWidth, kHeight});
      GLX::Core::Object::Internal::Visit(*mRoot);
    }
  }
  Picture Draw() {
    Visit();
    return DrawRoot(*mRoot);
  }
  void Compare(const Picture& drawn, const std::string& name) {
    // Comes first so that a canvas that could not be read never overwrites a reference.
    ASSERT_EQ(drawn.width, kWidth) << "the canvas could not be read";
    const std::string path = std::string(PLEXA_UI_TEST_DATA) + "/" + name + ".png";
    // Written before the comparison, so the picture is there to look at when the test fails. The
    // suffix keeps the two paths' files apart.
    if (const char* folder = std::getenv("KERF_WRITE_PICTURES"))
      WritePNG(drawn, std::string(folder) + "/" + name + (GetParam() ? "-shaders.png" : "-fixed.png"));
    if (UpdatingReferences()) {
      // The fixed-function run writes no reference: it is measured against the shaders picture,
      // within the tolerance of CompareWith.
      if (GetParam()) {
        ASSERT_TRUE(WritePNG(drawn, path));
      }
    }
    CompareWith(drawn, ReadPNG(path), path);
  }

  /// The thumbnails and placeholders of the product stage's cloud.
  std::vector<GLX::Object*> Tags() {
    auto& impl = static_cast<Quarry::DatabaseViewImpl&>(*mView);
    const unsigned int at = impl.GetFilterWidgets().Search(kProduct);
    // Without a product stage the list is empty, so the count in the browse test fails instead of
    // an invalid index being used.
    if (at == impl.GetFilterWidgets().kNotFound) return {};
    return Testing::ChildrenOf(*impl.GetFilterWidgets()[at].value);
  }
  /// The tab of the panel called name.
  GLX::Object* Tab(const char* name) {
    auto& impl = static_cast<Quarry::DatabaseViewImpl&>(*mView);
    // Compares the visible labels and returns the first match, or null, which callers have to
    // check before clicking.
    for (GLX::Object* tab : Testing::ChildrenOf(impl.GetHeader().GetTabBar()))
      if (Testing::TextOf(*tab) == name) return tab;
    return nullptr;
  }
  void Click(GLX::Object& tab) {
    // Only the press is sent, with no release, so this works for widgets that react to the mouse
    // going down.
    GLX::Event down(GLX::MsgID::kMouseDown);
    tab.Emit(down);
  }

  /// Nothing animates: the tags enter at once.
  std::optional<GLX::AnimationScope> mStill;
  std::filesystem::path mOldFolder;
  Engine::Class mClass{0x5A5Au, L"ShopTest", Vantor::Key32("ShopTest"), 1u, 1u, L"spt"};
  // These references are cleared by hand in TearDown, because the fixture's destructor would
  // release them only after the shell is gone.
  Vantor::Reference<Styles, false> mStyles;
  Vantor::Reference<CloudDatabase, false> mProducts;
  Vantor::Reference<CloudDatabase, false> mContent;
  Vantor::Reference<Shop, false> mShop;
  unsigned char mFlags = Quarry::DatabaseViewImpl::kBigView;
  Vantor::Reference<GLX::Object, false> mRoot;
  Vantor::Reference<Quarry::DatabaseView, false> mView;
  Vantor::Reference<GLX::Core::Window, false> mWindow;
};

TEST_P(ShopPictureTest, BrowseShowsTheProductsAsThumbnailsWithTheirCoverArtOverTheResults) {
  GLX::Object* results = Tab("Results");
  ASSERT_NE(results, nullptr);
  ASSERT_NE(Tab("Info"), nullptr) << "the shop adds its panel to the browse view";
  // Chosen explicitly, so the picture does not depend on which tab is open at first.
  Click(*results);
  const std::vector<GLX::Object*> tags = Tags();
  ASSERT_EQ(tags.size(), 3u) << "the offered products; content of no product is filtered out";
  for (GLX::Object* tag : tags) {
    ASSERT_TRUE(tag->IsA<Shop::View::Thumbnail>());
    EXPECT_FALSE(tag->CheckState(Shop::View::Thumbnail::kDownloading)) << Testing::TextOf(*tag);
  }
  // Two rows of Dust, one of Glass and one of Plain; the row in "NobodyVol" is left out.
  EXPECT_EQ(mView->GetQuery().GetResults()->GetIndices().GetSize(), 4u);
  Compare(Draw(), "shop-browse");
}

TEST_P(ShopPictureTest, TheInfoPanelShowsTheDescriptionOfTheProductFilteredFor) {
  GLX::Object* info = Tab("Info");
  ASSERT_NE(info, nullptr);
  Click(*info);
  Quarry::Query::TagChain chain;
  // The chain is a list of key lists: an empty first list is appended, then filled with the one
  // tag to filter for.
  chain.Append(Vantor::Array<Vantor::Key32>());
  chain[0].Append(Vantor::Key32("Dust"));
  ASSERT_TRUE(mView->GetQuery().SetStage(kProduct, chain));
  // As a click on the tag does: the view hears of the change.
  mView->Update();
  Visit();
  // Reads the object attached to the tab, with null as the default, so the next check fails
  // cleanly if there is no panel.
  const GLX::Object* panel = Vantor::Data::Detail::Setter<GLX::Object>::Get(*info, Vantor::Key32(), nullptr);
  ASSERT_TRUE(panel && panel->IsA<InfoPanel>());
  EXPECT_EQ(Testing::ChildrenOf(static_cast<const InfoPanel*>(panel)->GetDescription()).size(), 7u)
      << "the summary, two headings, two paragraphs, the list and the rule";
  EXPECT_EQ(mView->GetQuery().GetResults()->GetIndices().GetSize(), 2u) << "Dust's loops";
  // Checks both directions: "Dust" has to be selected, "Glass" and "Plain" must not be.
  for (GLX::Object* tag : Tags())
    EXPECT_EQ(tag->CheckState(GLX::kSelected), Testing::TextOf(*tag) == "Dust") << Testing::TextOf(*tag);
  Compare(Draw(), "shop-info");
}

// Names the runs by path instead of by index; true stands for shaders, as in the fixture's
// parameter.
INSTANTIATE_TEST_SUITE_P(BothPaths, ShopPictureTest, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& path) {
  return std::string(path.param ? "Shaders" : "FixedFunction");
});

}  // namespace
}  // namespace Plexa::Nimbus
