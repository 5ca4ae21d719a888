/*
 * Builds a fixed folder of files and a shop of two products, runs the admin frame until its file
 * list is complete, and compares the drawn frame with a stored picture. SetUp opens the drawing,
 * takes the file lock and only then touches the shared folder; TearDown lets the objects go,
 * deletes the folder and returns the lock last. The test puts the frame in a quiet window, selects
 * a product and waits for the collection job before it draws. The suite's bool parameter picks the
 * drawing path.
 */
#include "instrument/ui/Admin.h"

#include "framework/core/Conversions.h"
#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/tree/Window.h"
#include "framework/gui/tree/tests/QuietWindow.h"
#include "framework/gui/widgets/AbstractList.h"
#include "framework/testing/LockFile.h"
#include "instrument/ui/AdminContentPanel.h"
#include "instrument/ui/Shop.h"
#include "instrument/ui/tests/AdminTesting.h"
#include "instrument/ui/tests/ShellPictureTest.h"
#include "instrument/ui/tests/ShopTesting.h"
#include "services/nimbus/RecordKeys.h"
#include "services/quarry/DatabaseViewImpl.h"
#include "shell/Library.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

// The admin window's frame as the Nimbus editor sheet draws it, by the OpenGL
// renderer under Xvfb on both paths: the products, the first selected, and
// its content panel listing the source folder's files. Compared with
// tests/data/admin-content-*.ppm; KERF_UPDATE_REFERENCES=1 writes those instead.

namespace Plexa::Nimbus {
namespace {

namespace GLX = Vantor::GLX;

constexpr int kWidth = 560, kHeight = 300;
/// A fixed folder, since the list shows the full paths.
/// The folder's path shows in the picture, so both drawing paths use the
/// same one, one test process at a time (ctest runs them side by side).
constexpr char kSource[] = "/tmp/kerf-admin-picture/Source/";
// Lies beside the folder, not in it, because SetUp and TearDown delete the folder as a whole.
constexpr char kSourceLock[] = "/tmp/kerf-admin-picture.lock";

constexpr char kProductSchema[] = R"(<S><Properties types="kf"/><Structure><CString id="Name"/>
<CString id="Volume"/><UInt32 id="Type"/><ArrayUInt32 id="Relevance"/><UInt32 id="ProductID"/>
<CString id="ContentURL"/></Structure></S>)";

class AdminPictureTest : public Plexa::Testing::ShellPictureTest {
 protected:
  AdminPictureTest() : ShellPictureTest(kWidth, kHeight) {}
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    OpenDrawing();
    // A skip raised inside OpenDrawing returns only from that helper, so SetUp has to stop here
    // itself before it takes the lock and builds the shop.
    if (IsSkipped()) return;
    mSourceTurn.emplace(kSourceLock);
    ASSERT_TRUE(mSourceTurn->IsHeld()) << "cannot lock " << kSourceLock;
    // Files left by an earlier run would change both the path count and the picture.
    std::filesystem::remove_all(kSource);
    std::filesystem::create_directories(std::string(kSource) + "Drums");
    for (const char* name : {"Bass 120.kf", "Chords.kf", "readme.txt", "Drums/Break 01.kf", "Drums/Break 02.kf"})
      std::ofstream(std::string(kSource) + name) << std::string(4096, 'x');
    mProducts = new (Vantor::Heap{}) Quarry::Testing::CloudDatabase(kProductSchema, Vantor::Key32(11u));
    mContent = new (Vantor::Heap{}) Quarry::Testing::CloudDatabase(Testing::kContentSchema, Vantor::Key32(12u));
    const std::vector<unsigned char> ours = Testing::Entries({77});
    Testing::AddProduct(*mProducts, {1, "Lofi Loops", "LofiVol", ours});
    Testing::AddProduct(*mProducts, {2, "Tape Drums", "TapeVol", ours});
    mShop = new (Vantor::Heap{})
        Shop(*mProducts, *mContent, *Quarry::Database::GetColumnByID(mContent->GetTable(), kVolume));
  }
  // Runs after a skipped SetUp too, when the references are null and no lock was taken; hence the
  // checks on mWindow and mSourceTurn.
  void TearDown() override {
    if (mWindow.Get()) mWindow->SetContent(*Vantor::Detail::NullInstance<GLX::Core::Object>::instance);
    mWindow = nullptr;
    mFrame = nullptr;
    mShop = nullptr;
    mContent = nullptr;
    mProducts = nullptr;
    CloseDrawing();
    ShellTest::TearDown();
    std::error_code ignored;
    // Only the holder of the lock deletes the folder, or it would take the files from under
    // another process's test. The error code overload keeps a failed delete from throwing.
    if (mSourceTurn && mSourceTurn->IsHeld()) std::filesystem::remove_all("/tmp/kerf-admin-picture", ignored);
    mSourceTurn.reset();
  }

  void Visit() { Lay(*mFrame); }
  Picture Draw() {
    Visit();
    return DrawRoot(*mFrame);
  }
  void Compare(const Picture& drawn, const std::string& name) { ComparePPM(drawn, name); }
  // Sends the result list a select message for a row counted from 0, instead of calling the frame
  // directly.
  void Select(unsigned int position) {
    auto& view = static_cast<Quarry::DatabaseViewImpl&>(mFrame->GetDatabaseView());
    GLX::Event request(GLX::MsgID::kListSelect);
    Vantor::Data::Detail::Setter<unsigned int>::Set(request, GLX::Property::kIndex, position);
    Vantor::Data::Detail::Setter<bool>::Set(request, GLX::Property::kState, true);
    view.GetResultsPane().GetList().Emit(request);
  }
  // The cast relies on the content panel being the frame's first page.
  Admin::ContentPanel& Content() {
    return static_cast<Admin::ContentPanel&>(mFrame->GetTabGroup().GetPages().GetItem(0));
  }

  Vantor::Reference<Quarry::Testing::CloudDatabase, false> mProducts;
  Vantor::Reference<Quarry::Testing::CloudDatabase, false> mContent;
  Vantor::Reference<Shop, false> mShop;
  Vantor::Reference<Admin, false> mFrame;
  Vantor::Reference<GLX::Core::Window, false> mWindow;
  std::optional<Vantor::Testing::LockFile> mSourceTurn;
};

TEST_P(AdminPictureTest, TheFrameShowsTheProductsAndTheSelectedProductsContent) {
  const GLX::AnimationScope still;
  mFrame = &static_cast<Admin&>(mShop->CreateBuilder());
  // Stored before the product is selected, so that the folder is known when the panel needs it.
  mFrame->SetLocal(1001, kContent, Vantor::ToWString(Vantor::CStringView(kSource)).GetView());
  mWindow = new (Vantor::Heap{}) GLX::Testing::QuietWindow();
  mWindow->SetContent(*mFrame);
  Visit();
  Select(0);
  Visit();
  Testing::RunJobOut(Content(), std::chrono::seconds(10));
  // The wait's own result is not looked at; a job still present after ten seconds fails here.
  ASSERT_EQ(Content().GetJob(), nullptr) << "the collection finished";
  // Two files at the top and two in Drums make 4: subfolders are searched and readme.txt is left
  // out.
  ASSERT_EQ(Content().GetPaths().GetSize(), 4u);
  Compare(Draw(), "admin-content");
}

INSTANTIATE_TEST_SUITE_P(BothPaths, AdminPictureTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& path) {
                           // Becomes the end of the test's name: true gives Shaders, false
                           // FixedFunction.
                           return std::string(path.param ? "Shaders" : "FixedFunction");
                         });

}  // namespace
}  // namespace Plexa::Nimbus
