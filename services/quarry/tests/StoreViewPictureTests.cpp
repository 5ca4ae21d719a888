#include "services/quarry/tests/CloudTesting.h"
#include "services/quarry/tests/QuarryPictureTesting.h"

#include "framework/core/NullInstance.h"
#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/tests/PictureLibraryTest.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/Window.h"
#include "services/quarry/DatabaseViewImpl.h"
#include "services/quarry/Header.h"
#include "services/quarry/View.h"

#include <gtest/gtest.h>

#include <string>

// The store view signed in to a real quarry-server, its repository menu
// open over it, drawn by the OpenGL renderer under Xvfb and compared with
// a reference picture in tests/data. The sheet gives every part a flat
// colour of its own and no text: the header (dark grey) with the
// repository popup (blue) at its left, the menu (grey) below the popup with
// its section header (red) and entries (light grey), over the database
// view's results (black rows of grey items).

namespace Quarry::Testing {
namespace {

namespace GLX = Vantor::GLX;
using Vantor::System::Common::Testing::Picture;

constexpr int kWidth = 240, kHeight = 160;
/// Edges may round a level either way on llvmpipe.
constexpr int kTolerance = 2;

/// The repositories the menu lists: one outside any group, two in "Loops".
constexpr std::uint32_t kDrums = 0x0A0B0F01u;
constexpr std::uint32_t kBass = 0x0A0B0F02u;
constexpr std::uint32_t kKeys = 0x0A0B0F03u;

std::string Schema(const char* properties) {
  return std::string("<Schema><Properties relevance=\"Kerf\" admin=\"9\" ") + properties +
         "/><Structure><CString id=\"Name\"/></Structure></Schema>";
}

constexpr char kSheet[] = R"sheet(#propertysheet
View:
{
	Header:
	{
		size: 0,24;
		bg: [ "Fill(colour: 50,50,50)" ];
		Repository:
		{
			size: 90,16;
			margin: 4,4;
			bg: [ "Fill(colour: 40,60,160)" ];
			menu:
			{
				padding: 2;
				bg: [ "Fill(colour: 90,90,90)" ];
				item: { size: 0,12; bg: [ "Fill(indent: 1; colour: 190,190,190)" ]; };
				section: { size: 0,8; bg: [ "Fill(colour: 180,50,50)" ]; };
			};
		};
	};
	Content:
	{
		Results:
		{
			bg: [ "Fill(colour: 24,24,24)" ];
			List: { item-size: 16; Item: { bg: [ "Fill(indent: 1; colour: 120,120,120)" ]; }; };
		};
	};
};
)sheet";

class StoreViewPictureTest : public GLX::Testing::PictureLibraryTest {
 protected:
  static void SetUpTestSuite() {
    sServer = new QuarryServer({{kDrums, Schema("name=\"Drums\"")},
                                {kBass, Schema("name=\"Bass\" group=\"Loops\"")},
                                {kKeys, Schema("name=\"Keys\" group=\"Loops\"")}});
  }
  static void TearDownTestSuite() {
    delete sServer;
    sServer = nullptr;
  }

  void SetUp() override {
    PictureLibraryTest::SetUp();
    if (IsSkipped()) return;
    if (mLibrary->GetMaxDensityFactor() != 1) GTEST_SKIP() << "the pictures are drawn at display scale 1";
    ASSERT_FALSE(sServer->GetHost().empty()) << "quarry-server and openssl run the tests' server";
    mClient = std::make_unique<ServiceClient>(*sServer);
    mSession = AquireCloudSession();
    ASSERT_TRUE(SignInAs("admin@example.com", "secret09"));
    mSheet = ReadSheet(kSheet, L"store-view-picture.txt");
    mWindow = new (Vantor::Heap{}) GLX::Window();
    mView = View::Create(Vantor::Key32("Kerf"), {Vantor::Key32(kSpace), Vantor::Key32(kDrums)},
                         *mSheet->FindChild(Vantor::Key32("View")))
                .Get();
    mWindow->SetContent(*mView);
  }
  void TearDown() override {
    if (mWindow.Get()) mWindow->SetContent(*Vantor::Detail::NullInstance<GLX::Object>::instance);
    mView = nullptr;
    mWindow = nullptr;
    mSheet = nullptr;
    mSession = Vantor::Reference<Session>();
    mClient.reset();
    PictureLibraryTest::TearDown();
  }

  GLX::Object& Root() { return static_cast<GLX::Object&>(mWindow->GetForeground().GetParent()); }
  Picture Draw() { return DrawRoot(*mDrawing, Root(), kWidth, kHeight); }
  Header& GetHeader() { return static_cast<DatabaseViewImpl&>(mView->GetDatabaseView()).GetHeader(); }
  /// Ticks and lays out until done says so, for up to ten seconds.
  template <class Done>
  bool FramesUntil(Done done) {
    return TickMainTimerUntil([&] {
      Draw();
      return done();
    });
  }

  static inline QuarryServer* sServer = nullptr;

  std::unique_ptr<ServiceClient> mClient;
  Vantor::Reference<Session> mSession;
  Vantor::Reference<GLX::StyleSheet, false> mSheet;
  Vantor::Reference<GLX::Window, false> mWindow;
  Vantor::Reference<View, false> mView;
};

TEST_P(StoreViewPictureTest, SignedInWithTheRepositoryMenuOpen) {
  const GLX::AnimationScope still;
  GLX::Popup& popup = GetHeader().GetRepositoryPopup();
  ASSERT_TRUE(FramesUntil([&] { return GLX::GetText(popup, Vantor::Key32()) == Vantor::WString(L"Drums"); }))
      << "the synchronisation brings the repository's schema";
  GLX::Event open(GLX::MsgID::kKeyDown);
  Vantor::Data::Detail::Setter<Vantor::System::KeyCode>::Set(open, GLX::Property::kKeycode, Vantor::System::kKeyReturn);
  popup.Emit(open);
  GLX::Menu* menu = nullptr;
  const auto entries = [&menu] {
    unsigned int count = 0;
    for (GLX::Core::Object* at = menu->GetContent().GetFirst(); at; at = at->GetNext()) ++count;
    return count;
  };
  ASSERT_TRUE(FramesUntil([&] {
    menu = static_cast<GLX::Menu*>(Vantor::Data::Detail::Setter<GLX::Object>::Get(popup, GLX::Property::kMenu));
    // The section header of "Loops" and three entries, "Contacting server..." gone: "Drums", in no group,
    // stands first under no header (an empty header row stood above it).
    return menu && entries() == 4;
  })) << (menu ? entries() : 0)
      << " entries";
  ComparePicture(Draw(), "store-view-menu", GetParam(), kWidth, kTolerance);
}

INSTANTIATE_TEST_SUITE_P(BothPaths, StoreViewPictureTest, ::testing::Bool(), GLX::Testing::PathName);

}  // namespace
}  // namespace Quarry::Testing
