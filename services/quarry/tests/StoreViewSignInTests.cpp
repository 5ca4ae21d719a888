#include "services/quarry/tests/CloudTesting.h"

#include "framework/core/NullInstance.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Overlay.h"
#include "framework/gui/render/tests/RecordingRenderer.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/Window.h"
#include "framework/system/Services.h"
#include "services/quarry/CloudDatabase.h"
#include "services/quarry/DatabaseViewImpl.h"
#include "services/quarry/Header.h"
#include "services/quarry/View.h"
#include "shell/Login.h"
#include "shell/Wizard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// The store view signed in through its own Login button: the login wizard
// over its window talks to a real quarry-server, and the signed-in view
// then offers the signed-in actions, Logout among them.

namespace Quarry::Testing {
namespace {

namespace GLX = Vantor::GLX;
using Vantor::Data::Detail::Setter;

/// The repository the view opens: named, in no group, relevant to "Kerf".
constexpr std::uint32_t kDrums = 0x0A0B0E01u;
constexpr char kDrumsSchema[] =
    R"(<Schema><Properties name="Drums" relevance="Kerf" write="34" admin="9"/><Structure><CString id="Name"/></Structure></Schema>)";

std::string Narrow(const Vantor::WString& text) {
  Vantor::CString narrow;
  Vantor::EncodeUTF8(text.GetView(), narrow);
  return std::string(narrow.GetData(), narrow.GetSize());
}

std::string Shown(const GLX::Object& object) { return Narrow(GLX::GetText(object, Vantor::Key32())); }

template <class T>
T* Find(GLX::Core::Object& root) {
  for (GLX::Core::Object* child = root.GetFirst(); child; child = child->GetNext()) {
    if (child->IsA<T>()) return static_cast<T*>(child);
    if (T* found = Find<T>(*child)) return found;
  }
  return nullptr;
}

void Press(GLX::Object& object) {
  GLX::Event press(GLX::MsgID::kMouseDown);
  object.Emit(press);
}

/// The texts of menu's entries, in order (the newest child is the first).
std::vector<std::string> Entries(GLX::Menu& menu) {
  std::vector<std::string> texts;
  for (GLX::Core::Object* at = menu.GetContent().GetLast(); at; at = at->GetPrevious()) {
    const std::string text = Shown(static_cast<GLX::Object&>(*at));
    if (!text.empty()) texts.push_back(text);
  }
  return texts;
}

GLX::Object* EntryOf(GLX::Menu& menu, const std::string& text) {
  for (GLX::Core::Object* at = menu.GetContent().GetFirst(); at; at = at->GetNext())
    if (Shown(static_cast<GLX::Object&>(*at)) == text) return static_cast<GLX::Object*>(at);
  return nullptr;
}

class StoreViewSignInTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sServer = new QuarryServer({{kDrums, kDrumsSchema}}); }
  static void TearDownTestSuite() {
    delete sServer;
    sServer = nullptr;
  }

  void SetUp() override {
    ASSERT_FALSE(sServer->GetHost().empty()) << "quarry-server and openssl run the tests' server";
    mClient = std::make_unique<ServiceClient>(*sServer);
    mSession = AquireCloudSession();
    mPool = Vantor::File::ResourcePool::Create("Store view sign-in tests", *Vantor::File::FileSystem::Create(true));
    GLX::Core::Desktop::Aquire(*mPool, mRenderer);
    mLibrary = &GLX::AquireLibrary(*mPool, Vantor::System::Renderer::Configuration());
    mWindow = new (Vantor::Heap{}) GLX::Window();
    mView = View::Create(Vantor::Key32("Kerf"), {Vantor::Key32(kSpace), Vantor::Key32(kDrums)},
                         *Vantor::Detail::NullInstance<GLX::Style>::instance)
                .Get();
    mWindow->SetContent(*mView);
    Frame();
  }
  void TearDown() override {
    if (mWindow.Get()) mWindow->SetContent(*Vantor::Detail::NullInstance<GLX::Object>::instance);
    mView = nullptr;
    mWindow = nullptr;
    mLibrary = nullptr;
    mPool = nullptr;
    mSession = Vantor::Reference<Session>();
    mClient.reset();
  }

  /// One pass over the window's tree, as a frame runs it.
  void Frame() {
    const GLX::Core::Context access;
    GLX::Core::Object::Internal::Visit(mWindow->GetForeground().GetParent());
  }
  /// Ticks the main timer and runs frames until done says so, for up to ten seconds.
  template <class Done>
  bool FramesUntil(Done done) {
    return TickMainTimerUntil([&] {
      Frame();
      return done();
    });
  }

  Header& GetHeader() { return static_cast<DatabaseViewImpl&>(mView->GetDatabaseView()).GetHeader(); }
  std::string RepositoryText() { return Shown(GetHeader().GetRepositoryPopup()); }
  /// The view's overlay, or null while none shows.
  GLX::Object* Overlay() {
    for (GLX::Core::Object* at = mView->GetFirst(); at; at = at->GetNext())
      if (static_cast<GLX::Object&>(*at).GetID() == GLX::kOverlayID) return static_cast<GLX::Object*>(at);
    return nullptr;
  }
  /// The overlay's Login button, or null when no overlay shows one.
  GLX::Object* LoginButton() {
    GLX::Object* overlay = Overlay();
    return overlay ? Find<GLX::Button>(*overlay) : nullptr;
  }
  /// The texts the overlay shows besides its button's.
  std::vector<std::string> OverlayTexts() {
    std::vector<std::string> texts;
    if (GLX::Object* overlay = Overlay())
      for (GLX::Core::Object* at = overlay->GetFirst(); at; at = at->GetNext())
        if (!at->IsA<GLX::Button>()) texts.push_back(Shown(static_cast<GLX::Object&>(*at)));
    return texts;
  }
  ORV::Wizard* Wizard() { return Find<ORV::Wizard>(mWindow->GetForeground()); }
  GLX::Button* Right() {
    ORV::Wizard* wizard = Wizard();
    return wizard ? Setter<GLX::Button>::Get(wizard->GetContent(), ORV::Wizard::kNext) : nullptr;
  }
  /// Puts text into the wizard's field id, as an edit does.
  void Put(const char* id, const std::string& text) {
    GLX::TextEdit* field = ORV::Detail::FindField(Wizard()->GetContent(), Vantor::Key32(id));
    ASSERT_NE(field, nullptr) << id;
    Vantor::WString wide;
    Vantor::DecodeUTF8(Vantor::CStringView(text.data(), static_cast<unsigned int>(text.size())), wide);
    GLX::SetText(field->GetContent(), std::move(wide), Vantor::Key32());
    Vantor::Data::Dynamic stage;
    Setter<GLX::Transaction>::Set(stage, GLX::Property::kStage, GLX::kTransactionPerform);
    GLX::Event::Emit(*field, GLX::MsgID::kTransaction, std::move(stage));
  }
  /// The view's main menu, populated as its options button does.
  Vantor::Reference<GLX::Menu> MainMenu(bool shift) {
    Vantor::System::Linux::App::GetInstance().SetModifierKeys(shift ? Vantor::System::kModifierShift : 0);
    Vantor::Reference<GLX::Menu> menu = GLX::Menu::Create();
    DatabaseViewImpl::PopulateMenu(static_cast<DatabaseViewImpl&>(mView->GetDatabaseView()), *menu,
                                   DatabaseViewImpl::kMainMenu);
    Vantor::System::Linux::App::GetInstance().SetModifierKeys(0);
    return menu;
  }

  /// Signs the administrator in through the overlay's Login button and the wizard's pages, as a user does.
  void SignInThroughLogin() {
    GLX::Object* login = LoginButton();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(Shown(*login), "Login");
    // The service terms were read before: the wizard's first page may go on at once.
    GLX::SetFlag(mWindow->GetForeground(), ORV::kTermsRead, true);
    Press(*login);
    ASSERT_NE(Wizard(), nullptr) << "the login wizard over the view's window";
    ASSERT_NE(Right(), nullptr);
    EXPECT_EQ(Shown(*Right()), "Agree");
    Press(*Right());
    ASSERT_NE(ORV::Detail::FindField(Wizard()->GetContent(), Vantor::Key32("email")), nullptr) << "the login page";
    Put("email", "admin@example.com");
    Put("pwd", "secret09");
    ASSERT_FALSE(Right()->CheckState(GLX::kDisabled));
    Press(*Right());
    ASSERT_TRUE(FramesUntil([] { return Session::GetUserID() == 9; })) << "the server let the administrator in";
    EXPECT_TRUE(FramesUntil([&] { return Wizard() == nullptr; })) << "the wizard closes";
  }

  static inline QuarryServer* sServer = nullptr;

  std::unique_ptr<ServiceClient> mClient;
  Vantor::Reference<Session> mSession;
  Vantor::Reference<Vantor::File::ResourcePool> mPool;
  GLX::Testing::RecordingRenderer mRenderer;
  Vantor::Reference<GLX::Library, false> mLibrary;
  Vantor::Reference<GLX::Window, false> mWindow;
  Vantor::Reference<View, false> mView;
};

TEST_F(StoreViewSignInTest, SigningInThroughTheLoginButtonShowsTheRepositoryAndOffersTheSignedInActions) {
  ASSERT_EQ(Session::GetUserID(), 0u);
  EXPECT_EQ(RepositoryText(), "No Repository");
  ASSERT_NO_FATAL_FAILURE(SignInThroughLogin());
  EXPECT_TRUE(FramesUntil([&] { return LoginButton() == nullptr && RepositoryText() == "Drums"; }))
      << RepositoryText() << ": the synchronisation brought the repository's schema";
  ASSERT_TRUE(mView->GetDatabaseView().GetDatabase().IsA<Cloud::Database>());

  EXPECT_EQ(Entries(*MainMenu(false)), (std::vector<std::string>{"Synchronise", "Rebuild", "Logout"}));
  Vantor::Reference<GLX::Menu> admin = MainMenu(true);
  EXPECT_EQ(Entries(*admin), (std::vector<std::string>{"Synchronise", "Rebuild", "Set Client", "Edit Schema", "Compact",
                                                       "Compress Caches", "Delete All", "Logout"}))
      << "level 2 on a cloud database";

  GLX::Object* logout = EntryOf(*admin, "Logout");
  ASSERT_NE(logout, nullptr);
  Press(*logout);
  EXPECT_EQ(Session::GetUserID(), 0u);
  EXPECT_TRUE(FramesUntil([&] { return LoginButton() != nullptr && RepositoryText() == "No Repository"; }))
      << RepositoryText();
  EXPECT_EQ(Entries(*MainMenu(false)).back(), "Login");
  // Logout's restart runs at the next tick; the session still lives, so the folders stay.
  Vantor::System::TickMainTimer();
}

// A sign-in used to leave the pane on the repository it had open, a local
// library, when what the user signed in for was the server's content.
TEST_F(StoreViewSignInTest, SigningInThroughTheLoginButtonOpensTheServersRepositoryInPlaceOfALocalOne) {
  ASSERT_EQ(Session::GetUserID(), 0u);
  mView->Open({View::kLocalDomain, Vantor::Key32(1u)});
  Frame();
  ASSERT_NO_FATAL_FAILURE(SignInThroughLogin());
  const View::Repository drums{Vantor::Key32(kSpace), Vantor::Key32(kDrums)};
  EXPECT_TRUE(FramesUntil([&] { return mView->GetRepository() == drums && RepositoryText() == "Drums"; }))
      << RepositoryText() << ": the server's one repository for the client opens";
  tether::Logout();
  mView->Update();
  ASSERT_TRUE(FramesUntil([&] { return LoginButton() != nullptr; }));
  Vantor::System::TickMainTimer();
}

// A token the server ended (or no longer knows) used to leave the pane
// saying "No Connection", signed in as it seemed.
TEST_F(StoreViewSignInTest, ATokenTheServerEndedSaysTheSignInEndedAndOffersLogin) {
  ASSERT_TRUE(SignInAs("admin@example.com", "secret09"));
  mView->Update();
  ASSERT_TRUE(FramesUntil([&] { return LoginButton() == nullptr && RepositoryText() == "Drums"; })) << RepositoryText();
  // The server ends the token, as it does one that expired; the client still holds it.
  Vantor::Reference<tether::Detail::HttpRequest> signOut(&tether::Detail::CreateRequest(
      tether::Detail::GetLoginURL(), tether::Detail::Chunk(tether::Detail::kSignOut, Vantor::Array<unsigned char>()),
      tether::Detail::OrNull(tether::Detail::ResponseCallback()), tether::Detail::OrNull(tether::Detail::Callback())));
  ASSERT_TRUE(ServiceClient::Settle());
  ASSERT_NE(tether::GetUserID(), 0u);
  std::vector<std::string> activities;
  mView->GetDatabaseView().GetDatabase().Synchronise();
  EXPECT_TRUE(FramesUntil([&] {
    activities.push_back(Shown(GetHeader().GetActivityLabel()));
    return LoginButton() != nullptr;
  })) << "the refused token signs the view out";
  EXPECT_EQ(tether::GetUserID(), 0u);
  EXPECT_EQ(Shown(*LoginButton()), "Login");
  EXPECT_EQ(OverlayTexts(), std::vector<std::string>{"Your sign-in has ended"});
  EXPECT_EQ(std::count(activities.begin(), activities.end(), "No Connection"), 0);
  EXPECT_EQ(Narrow(Vantor::WString(Cloud::GetFailureText())), "Sign-in Ended");

  // Signed in again, then out by the user's own Logout: Login under what signing in gives, in the same place.
  ASSERT_TRUE(SignInAs("admin@example.com", "secret09"));
  mView->Update();
  ASSERT_TRUE(FramesUntil([&] { return LoginButton() == nullptr; }));
  EXPECT_EQ(Narrow(Vantor::WString(Cloud::GetFailureText())), "No Connection");
  tether::Logout();
  mView->Update();
  ASSERT_TRUE(FramesUntil([&] { return LoginButton() != nullptr; }));
  EXPECT_EQ(OverlayTexts(), std::vector<std::string>{"Sign in to browse the library"});
  Vantor::System::TickMainTimer();
}

// That the server ended a sign-in used to outlast the next sign-in until a
// failure text was asked for while it lasted: the user's own Logout after
// it said "Your sign-in has ended" again.
TEST_F(StoreViewSignInTest, ASignInSinceTheServerEndedOneLeavesTheUsersLogoutSayingWhatSigningInGives) {
  const auto signIn = [&] {
    ASSERT_TRUE(SignInAs("admin@example.com", "secret09"));
    mView->Update();
    ASSERT_TRUE(FramesUntil([&] { return LoginButton() == nullptr && RepositoryText() == "Drums"; }))
        << RepositoryText();
  };
  ASSERT_NO_FATAL_FAILURE(signIn());
  Cloud::EndSignIn();
  mView->Update();
  ASSERT_TRUE(FramesUntil([&] { return LoginButton() != nullptr; }));
  ASSERT_EQ(OverlayTexts(), std::vector<std::string>{"Your sign-in has ended"});

  ASSERT_NO_FATAL_FAILURE(signIn());
  tether::Logout();
  mView->Update();
  ASSERT_TRUE(FramesUntil([&] { return LoginButton() != nullptr; }));
  EXPECT_EQ(OverlayTexts(), std::vector<std::string>{"Sign in to browse the library"});
  Vantor::System::TickMainTimer();
}

}  // namespace
}  // namespace Quarry::Testing
