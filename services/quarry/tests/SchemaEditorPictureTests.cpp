#include "services/quarry/tests/QuarryPictureTesting.h"
#include "services/quarry/tests/QuarryTesting.h"

#include "framework/core/NullInstance.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/ResourceLocator.h"
#include "framework/core/file/XML.h"
#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/library/tests/PictureLibraryTest.h"
#include "framework/gui/widgets/Window.h"
#include "framework/ide/Console.h"
#include "framework/ide/PropertyEditor.h"
#include "services/quarry/DatabaseViewImpl.h"

#include <gtest/gtest.h>

#include <string>

// The schema editor's window drawn by the OpenGL renderer under Xvfb in the
// IDE's look: the toolbar's three buttons over the property editor showing
// a schema of three columns, its structure open and its second column in
// focus, compared with a reference picture in tests/data.

namespace Quarry {
namespace {

namespace GLX = Vantor::GLX;
using PropertyEditor = Vantor::IDE::Detail::PropertyEditor;

/// Tall enough for the editor's attribute pane below its tree.
constexpr int kWidth = 256, kHeight = 360;
/// Edges and glyphs may round a level either way on llvmpipe.
constexpr int kTolerance = 2;

constexpr char kSchema[] = R"(<Schema><Properties title="Samples"/><Structure><CString id="Name"/>
<UInt32 id="Size"/><Tags id="Genre"/></Structure></Schema>)";

/// A database of kSchema that grants every level.
class ThreeColumns final : public Database {
 public:
  ThreeColumns() : Database(Vantor::Key32("local"), Vantor::Key32(3u)) { Initalise(*Testing::ReadSchema(kSchema), 1); }
  bool CheckAccess(AccessLevel) const override { return true; }
  Vantor::Reference<Request> OnGetChunks(UIDs, Keys, const Callback&, const Callback& failed) const override {
    failed();
    return Vantor::Reference<Request>();
  }
};

/// The child nodes of node in order.
std::vector<Vantor::Data::Dynamic*> Children(Vantor::Data::Dynamic& node) {
  std::vector<Vantor::Data::Dynamic*> children;
  Vantor::File::PropertySheet::Format::ForEach(
      node, Vantor::RunTimeTypeIndex<Vantor::Data::Dynamic>::value,
      [&](Vantor::Key32, Vantor::Object& child) { children.push_back(&static_cast<Vantor::Data::Dynamic&>(child)); });
  return children;
}

class SchemaEditorPictureTest : public GLX::Testing::PictureLibraryTest {
 protected:
  void SetUp() override {
    PictureLibraryTest::SetUp();
    if (IsSkipped()) return;
    if (mLibrary->GetMaxDensityFactor() != 1) GTEST_SKIP() << "the pictures are drawn at display scale 1";
    const Vantor::File::FileSystem::Lock lock(mPool->GetFileSystem());
    Vantor::File::CreateResourceLocator()->Attach(lock, true);
  }
  void TearDown() override {
    // A skipped set-up made no library: there is no main timer to tick.
    if (IsSkipped()) return PictureLibraryTest::TearDown();
    if (mWindow.Get()) mWindow->SetContent(*Vantor::Detail::NullInstance<GLX::Object>::instance);
    mView = nullptr;
    mWindow = nullptr;
    // The schema window goes at the next tick.
    Vantor::System::TickMainTimer();
    mDatabase = nullptr;
    PictureLibraryTest::TearDown();
  }

  Vantor::Reference<Database, false> mDatabase;
  Vantor::Reference<GLX::Window, false> mWindow;
  Vantor::Reference<DatabaseView, false> mView;
};

TEST_P(SchemaEditorPictureTest, AThreeColumnSchemaInThePropertyEditor) {
  const GLX::AnimationScope still;
  {
    Vantor::Reference<GLX::StyleSheet> sheet = Vantor::IDE::Detail::AquireStylesheet();
    ASSERT_NE(sheet->FindChild(Vantor::Key32(0xAE20E755u)), nullptr) << "the IDE sheet's Dialog";
  }
  mDatabase = new (Vantor::Heap{}) ThreeColumns();
  mView = DatabaseView::Create(*mDatabase).Get();
  mWindow = new (Vantor::Heap{}) GLX::Window();
  mWindow->SetContent(*mView);
  auto& view = static_cast<DatabaseViewImpl&>(*mView);
  DatabaseViewImpl::EditSchema(view);
  GLX::Window* schemaWindow = Vantor::Data::Detail::Setter<GLX::Window>::Get(view, Vantor::Key32());
  ASSERT_NE(schemaWindow, nullptr);
  GLX::Object& content = schemaWindow->GetContent();
  PropertyEditor* editor = nullptr;
  for (GLX::Core::Object* at = content.GetFirst(); at; at = at->GetNext())
    if (at->IsA<PropertyEditor>()) editor = static_cast<PropertyEditor*>(at);
  ASSERT_NE(editor, nullptr);
  Vantor::Data::Dynamic* structure = Vantor::File::XML::GetChildByTag(
      *Vantor::File::XML::GetChildByTag(editor->GetData(), Vantor::CStringView("Schema", 6)),
      Vantor::CStringView("Structure", 9));
  ASSERT_NE(structure, nullptr);
  const std::vector<Vantor::Data::Dynamic*> columns = Children(*structure);
  ASSERT_EQ(columns.size(), 3u);
  editor->Open(*structure);
  editor->SetFocus(*columns[1]);
  auto& root = static_cast<GLX::Object&>(schemaWindow->GetForeground().GetParent());
  const auto drawn = Testing::DrawRoot(*mDrawing, root, kWidth, kHeight);
  Testing::ComparePicture(drawn, "schema-editor", GetParam(), kWidth, kTolerance);
}

INSTANTIATE_TEST_SUITE_P(BothPaths, SchemaEditorPictureTest, ::testing::Bool(), GLX::Testing::PathName);

}  // namespace
}  // namespace Quarry
