/*
 * Runs each test against two servers: an X server made for that test alone, and one HTTP service
 * that the suite starts once and all its tests share. SetUp puts the service's address into the
 * environment, so a test that wants another path calls UseService before Open, which starts the
 * host, opens the editor and shows the wizard. From there input goes out through xdotool and comes
 * back through ticks, and the helpers wait on what the page shows. Since the wizard swaps its
 * content from step to step, they look up the page, buttons and fields anew at each call.
 */
#include "framework/core/Library.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/Form.h"
#include "framework/gui/widgets/TextEdit.h"
#include "framework/system/linux/View.h"
#include "framework/system/tests/LocalServer.h"
#include "framework/system/tests/PrivateServer.h"
#include "shell/AgreedTerms.h"
#include "shell/DialogTexts.h"
#include "shell/GlobalSettings.h"
#include "shell/Graphics.h"
#include "shell/Login.h"
#include "shell/LoginTerms.h"
#include "shell/Wizard.h"
#include "shell/tests/EditorFixture.h"
#include "shell/tether/Account.h"

#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The login wizard in an editor on an X server of the test's own, against
// the service client's test service: xdotool types into the fields and
// clicks the buttons, the service answers each path of its own.

namespace ORV {
namespace {

using namespace Vantor;
using Data::Detail::Setter;
using GLX::Object;

// Built from the buffer's size, so the result does not depend on a terminating zero.
std::string Narrow(const WString& text) {
  CString narrow;
  EncodeUTF8(text, narrow);
  return std::string(narrow.GetData(), narrow.GetSize());
}

// Reads the text under the default key; a form's header holds its step ("1/2") under a key of its
// own, which this does not return.
std::string Shown(const Object& object) { return Narrow(GLX::GetText(object, Key32())); }

/// The object below root showing text, or null.
Object* FindShowing(Object& root, const std::string& text) {
  // Depth first from the last child backwards: an object is compared before its descendants, root
  // itself never, and of several matches the one nearest the end of the list wins.
  for (GLX::Core::Object* child = root.GetLast(); child; child = child->GetPrevious()) {
    Object& object = static_cast<Object&>(*child);
    if (Shown(object) == text) return &object;
    if (Object* found = FindShowing(object, text)) return found;
  }
  return nullptr;
}

// The first T in the same backward, depth-first order as FindShowing, or null; a match is returned
// without looking below it.
template <class T>
T* Find(Object& root) {
  for (GLX::Core::Object* child = root.GetLast(); child; child = child->GetPrevious()) {
    if (child->IsA<T>()) return static_cast<T*>(child);
    if (T* found = Find<T>(static_cast<Object&>(*child))) return found;
  }
  return nullptr;
}

/// A login function that keeps its callbacks for the test to call later.
struct HeldLogin {
  // Set by the latest call only: a second login replaces the callbacks of the first.
  tether::Detail::Callback success;
  tether::Detail::MessagesCallback failure;
  int calls = 0;

  // The function captures this, so the HeldLogin has to outlive every wizard that may still call
  // it. The e-mail and password are ignored.
  LoginFunction Function() {
    return [this](CStringView, CStringView, tether::Detail::Callback onSuccess,
                  tether::Detail::MessagesCallback onFail) -> tether::Detail::HttpRequest& {
      ++calls;
      success = onSuccess;
      failure = onFail;
      // The signature demands a reference to a request, but none is made here; the library's null
      // instance fills the place.
      return *Vantor::Detail::NullInstance<tether::Detail::HttpRequest>::instance;
    };
  }
};

class LoginOnXTest : public Testing::EditorTest {
 protected:
  // The library is retained for the whole suite, and released only after the service has been
  // deleted.
  static void SetUpTestSuite() {
    sCore = &Vantor::AquireLibrary();
    sCore->Retain();
    sService = new System::LocalServer;
    // An empty host means that the service did not start; SetUp turns that into a failure, while a
    // missing X server or xdotool only skips.
    sHost = sService->Start(ORV_SERVICE_SERVER, true);
  }
  static void TearDownTestSuite() {
    delete sService;
    sService = nullptr;
    sCore->Release();
  }

  void SetUp() override {
    // Comes before the base SetUp, where the application connects, and goes after the base
    // TearDown, so the server outlives the editor's windows.
    mServer = std::make_unique<System::Linux::PrivateServer>();
    EditorTest::SetUp();
    // Skipping after the base SetUp is balanced, as gtest runs TearDown for a skipped test too.
    if (!mServer->IsRunning()) GTEST_SKIP() << "no Xvfb to run a server of the test's own";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
    ASSERT_FALSE(sHost.empty()) << "python3 and openssl run the tests' service";
    UseService("api/service");
  }
  void TearDown() override {
    EditorTest::TearDown();
    mServer.reset();
  }

  /// The service path the next shell library signs in at.
  static void UseService(const char* path) {
    // The 1 lets a later call overwrite: a test's "api/error" replaces the "api/service" that
    // SetUp has set.
    setenv("KERF_SERVICE_SERVER", sHost.c_str(), 1);
    setenv("KERF_SERVICE_PATH", path, 1);
    setenv("KERF_SERVICE_CERTIFICATES", sService->GetCertificate().c_str(), 1);
  }

  /// An editor showing the login wizard; the continuation counts its runs.
  Wizard& Open(bool startWithTerms, const LoginFunction& login = LoginFunction(&tether::Login)) {
    StartHost({600, 500});
    OpenEditor();
    Show(startWithTerms, login);
    return GetWizard();
  }
  // Apart from Open, so that a test can show a second wizard in a host already running, after
  // closing the first one or reopening the editor.
  void Show(bool startWithTerms, const LoginFunction& login = LoginFunction(&tether::Login)) {
    ShowLoginOverlay(
        Editor(), [this] { ++continued; }, true, *Vantor::Detail::NullInstance<GLX::Style>::instance, login,
        startWithTerms);
    Tick(3);
  }
  Wizard& GetWizard() { return Wizard::Aquire(Editor().GetForeground(), L"Login", false, graphics->overlay); }
  // Fetched at each use: a reference kept over a change of step no longer names the page on show.
  Object& Page() { return GetWizard().GetContent(); }
  std::string Title() {
    Object& page = Page();
    // The busy page is no form and yields an empty title, so ShowsTitle waits through it until the
    // next form arrives.
    return page.IsA<GLX::Form>() ? Shown(static_cast<GLX::Form&>(page).GetHeader()) : std::string();
  }
  // Right and Left dereference the lookup unchecked: call them only while a page with these
  // buttons is up.
  GLX::Button& Right() { return *Setter<GLX::Button>::Get(Page(), Wizard::kNext); }
  GLX::Button& Left() { return *Setter<GLX::Button>::Get(Page(), Wizard::kPrev); }
  bool Enabled(GLX::Button& button) { return !button.CheckState(GLX::kDisabled); }
  GLX::TextEdit& Field(const char* id) {
    GLX::TextEdit* field = Detail::FindField(Page(), Key32(id));
    EXPECT_NE(field, nullptr) << id;
    // EXPECT lets the test run on after a missing field, so the reference needs some object to
    // name; an empty field takes its place.
    return field ? *field : *new (Heap{}) GLX::TextEdit(false);
  }
  std::string Text(const char* id) { return Shown(Field(id).GetContent()); }
  /// The wizard's texts: the children of the message box's body.
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    // Needs a form as the page, so wait with ShowsTitle first; the cast is not checked.
    Object& body = static_cast<GLX::Form&>(Page()).GetBody();
    // From the last child to the first, which is the order the tests expect the lines in.
    for (GLX::Core::Object* child = body.GetLast(); child; child = child->GetPrevious())
      lines.push_back(Shown(static_cast<Object&>(*child)));
    return lines;
  }

  static System::Linux::View& ViewOf(Window& window) {
    return *static_cast<System::Linux::View*>(window.GetPlatformWindow().GetSystemWindow());
  }
  /// Moves the pointer over the centre of object, through the X server.
  void PointAt(Object& object) {
    // Before layout the size is zero and the centre would be a wrong point.
    EXPECT_TRUE(TickUntil([&] { return object.GetSize().width > 0; })) << "laid out";
    const GLX::Rect rect = GLX::GetAbsRect(object);
    const auto window = Editor().GetRect();
    // The object's rectangle is relative to the window, the pointer's place to the screen. A
    // button at (100, 40) of 80 x 20 in a window at (128, 64) gives x = 128 + 140 = 268 and y = 64
    // + 50 = 114.
    const int x = window.x + static_cast<int>(std::lround(rect.x + rect.width / 2));
    const int y = window.y + static_cast<int>(std::lround(rect.y + rect.height / 2));
    // xdotool has a connection of its own; the sync makes the server finish our requests first, so
    // that the pointer meets the window where it now is.
    XSync(ViewOf(Editor()).GetDisplay(), False);
    Testing::RunTool("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
    Tick(2);
  }
  void Click(Object& object) {
    PointAt(object);
    Testing::RunTool("xdotool click 1");
    Tick(3);
  }
  /// Clicks into the field and types text after what it holds.
  void Type(const char* id, const std::string& text) {
    GLX::TextEdit& field = Field(id);
    // Taken before typing, so a field holding "abc" that is given "d" has to end as "abcd".
    const std::string expected = Shown(field.GetContent()) + text;
    // A second click soon after the first would be a double click, which selects.
    if (&GLX::Core::desktop->GetFocus() != &field.GetContent()) Click(field);
    // The text goes between single quotes and so must not contain one.
    Testing::RunTool("xdotool type --delay 15 '" + text + "'");
    EXPECT_TRUE(TickUntil([&] { return Shown(field.GetContent()) == expected; })) << id << " " << expected;
  }
  /// Puts text (UTF-8) into the field and tells its page, as an edit does.
  void Put(const char* id, const std::string& text) {
    GLX::TextEdit& field = Field(id);
    WString wide;
    DecodeUTF8(CStringView(text.data(), static_cast<unsigned int>(text.size())), wide);
    // Replaces the whole text, where Type appends to it.
    GLX::SetText(field.GetContent(), std::move(wide), Key32());
    Data::Dynamic stage;
    Setter<GLX::Transaction>::Set(stage, GLX::Property::kStage, GLX::kTransactionPerform);
    // The page judges its fields on this message, so the buttons follow the new text.
    GLX::Event::Emit(field, GLX::MsgID::kTransaction, std::move(stage));
  }
  /// Empties the field from its end.
  void Clear(const char* id) {
    GLX::TextEdit& field = Field(id);
    Click(field);
    Testing::RunTool("xdotool key End key --repeat 16 --delay 10 BackSpace");
    EXPECT_TRUE(TickUntil([&] { return Shown(field.GetContent()).empty(); })) << id;
  }
  void Key(const char* key) {
    Testing::RunTool(std::string("xdotool key ") + key);
    Tick(3);
  }
  /// Ticks for a while of real time: the desktop clock runs by it.
  void TickFor(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
      Tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  bool ShowsTitle(const std::string& title) {
    return TickUntil([&] { return Title() == title; });
  }

  /// Every file below the test's home holding bytes; the paths.
  std::vector<std::string> FilesHolding(const std::string& bytes) const {
    // Reads files whole and as binary, so that bytes inside a binary settings file are found as
    // well.
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(mHome)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (content.find(bytes) != std::string::npos) found.push_back(entry.path().string());
    }
    return found;
  }
  /// The prefs file's bytes after the key of the last e-mail and its
  /// 32-bit length; "absent" without the key.
  std::string StoredUnderLastEmail() const {
    std::ifstream in(PrefsPath(), std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const unsigned int key = kLastLoginEmail.GetValue();
    // Searches for the key's four bytes as they lie in memory.
    const std::size_t at = content.find(std::string(reinterpret_cast<const char*>(&key), 4));
    // The 8 skips four bytes of key and four of length: with the key at offset 100 the result
    // starts at 108. Up to 32 bytes are returned whatever the stored length, so callers compare
    // the beginning only.
    return at == std::string::npos ? "absent" : content.substr(at + 8, 32);
  }
  /// Every body the service has received so far.
  static int BodyCount() {
    // The service numbers its files from 1, and the count ends at the first number without a file.
    int count = 0;
    while (std::filesystem::exists(sService->GetFolder() + "/body-" + std::to_string(count + 1))) ++count;
    return count;
  }
  /// The bodies the service received after the first skipped ones.
  static std::string Bodies(int skipped) {
    std::string all;
    // With 2 skipped, reading starts at body-3. As the service is shared by the suite, a test
    // takes BodyCount first and passes it here, to see its own requests only.
    for (int index = skipped + 1;; ++index) {
      const std::string path = sService->GetFolder() + "/body-" + std::to_string(index);
      if (!std::filesystem::exists(path)) return all;
      std::ifstream in(path, std::ios::binary);
      all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }

  int continued = 0;

  static inline Vantor::Library* sCore = nullptr;
  static inline System::LocalServer* sService = nullptr;
  static inline std::string sHost;

 private:
  std::unique_ptr<System::Linux::PrivateServer> mServer;
};

TEST_F(LoginOnXTest, APasswordOfFourBytesEnablesNextWithAValidEmail) {
  Wizard& wizard = Open(false);
  EXPECT_EQ(Shown(wizard.GetHeader()), "Login");
  // The wizard's parent is the overlay, and the overlay sits directly in the editor's foreground.
  EXPECT_EQ(&wizard.GetParent().GetParent(), &Editor().GetForeground());
  ASSERT_EQ(Title(), "Please enter your account details");
  EXPECT_FALSE(Enabled(Right())) << "nothing typed";
  Type("email", "a@b.c");
  Type("pwd", "abc");
  EXPECT_EQ(Shown(Right()), "Next");
  EXPECT_FALSE(Enabled(Right())) << "three bytes";
  Type("pwd", "d");
  EXPECT_TRUE(Enabled(Right())) << "four bytes";
  EXPECT_TRUE(Right().CheckState(GLX::kSelected));
  // The password of four bytes stays in place, so the e-mail alone decides the next check.
  Clear("email");
  Type("email", "a@b");
  EXPECT_FALSE(Enabled(Right())) << "no point after the @";
}

TEST_F(LoginOnXTest, NamesOfTwoAsciiLettersOrHyphensGoOnToTheAccountTerms) {
  Open(false);
  Type("email", "ann@example.org");
  Click(*FindShowing(Page(), "I don't have an account yet"));
  ASSERT_TRUE(ShowsTitle("Create Account"));
  EXPECT_EQ(Narrow(GLX::GetText(static_cast<GLX::Form&>(Page()).GetHeader(), Key32("step"))), "1/2");
  EXPECT_EQ(Text("email"), "ann@example.org") << "carried over from the login page";
  EXPECT_EQ(FindShowing(Page(), "I already have an Orvane account") != nullptr, true);
  Click(Field("email"));
  Key("Return");
  // Waits for the "pwd" field and not for a title, since that field is what marks the second step.
  ASSERT_TRUE(TickUntil([&] { return Detail::FindField(Page(), Key32("pwd")) != nullptr; })) << "Return went on to 2/2";
  EXPECT_EQ(Narrow(GLX::GetText(static_cast<GLX::Form&>(Page()).GetHeader(), Key32("step"))), "2/2");

  // On step 2/2 the ids "email" and "pwd" belong to the first and the last name. The last name may
  // be empty, but a given one follows the same rule: "X" is refused, "Lee" accepted.
  struct Case {
    const char* first;
    const char* last;
    bool accepted;
  };
  const Case cases[] = {
      {"A", "", false},    {"Al", "", true},   {"Jean-Luc", "", true},
      {"Al B", "", false}, {"Al", "X", false}, {"Al", "Lee", true},
  };
  for (const Case& c : cases) {
    Clear("email");
    Clear("pwd");
    Type("email", c.first);
    if (*c.last) Type("pwd", c.last);
    EXPECT_EQ(Enabled(Right()), c.accepted) << c.first << " / " << c.last;
  }
  // Letters beyond ASCII and apostrophes, which xdotool cannot type alike everywhere, put as a change would.
  for (const char* first : {"Jos\xc3\xa9", "O'Neil"}) {
    Put("email", first);
    EXPECT_FALSE(Enabled(Right())) << first;
  }
  Put("email", "Al");
  Put("pwd", "Lee");
  // Put leaves the focus alone, so the click gives it to the field before Return is pressed.
  Click(Field("pwd"));
  Key("Return");
  ASSERT_TRUE(ShowsTitle("Orvane Account Terms"));
  EXPECT_TRUE(Enabled(Right())) << "the account terms need no scrolling";
  EXPECT_EQ(Shown(Right()), "Agree");
}

TEST_F(LoginOnXTest, AFailedLoginShowsTheServersLinesAndBackKeepsTheEmailButNotThePassword) {
  // Before Open, because the path counts for the library started next.
  UseService("api/error");
  Open(false);
  Type("email", "a@b.c");
  Type("pwd", "secret99");
  Key("Return");
  // The typed password used to stay in the wizard's store after it was sent.
  const auto* password = Setter<CString>::Find(GetWizard(), Setter<CString>::AddressOf(Key32(1u * 65536u + 1u)));
  // The entry has to exist: a missing one would not show that the password had been there and was
  // emptied.
  ASSERT_NE(password, nullptr);
  EXPECT_TRUE(password->GetValue().Empty());
  ASSERT_TRUE(ShowsTitle("Error"));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Wrong password", "Try again"}));
  EXPECT_FALSE(Enabled(Right()));
  EXPECT_EQ(Shown(Left()), "Back");
  Click(Left());
  ASSERT_TRUE(ShowsTitle("Please enter your account details"));
  EXPECT_EQ(Text("email"), "a@b.c");
  EXPECT_EQ(Text("pwd"), "");
  // The password is gone, so the kept e-mail is not enough for Next.
  EXPECT_FALSE(Enabled(Right()));
}

TEST_F(LoginOnXTest, AnAccountCreatedShowsSuccessAndOKLeadsToTheLoginPageWithoutSendingAPassword) {
  const int before = BodyCount();
  Open(false);
  // Typed on the login page before turning to the account pages, so that there is a password which
  // could be sent along by mistake.
  Type("pwd", "secret99");
  Click(*FindShowing(Page(), "I don't have an account yet"));
  ASSERT_TRUE(ShowsTitle("Create Account"));
  Type("email", "ann@example.org");
  Click(Right());
  ASSERT_TRUE(TickUntil([&] { return Detail::FindField(Page(), Key32("pwd")) != nullptr; }));
  Type("email", "Ann");
  Click(Right());
  ASSERT_TRUE(ShowsTitle("Orvane Account Terms"));
  Key("Return");
  ASSERT_TRUE(ShowsTitle("Success"));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Welcome", "Check your mail"}));
  EXPECT_FALSE(Enabled(Left()));
  Click(Right());
  ASSERT_TRUE(ShowsTitle("Please enter your account details"));
  const std::string bodies = Bodies(before);
  // Shows that the request was recorded at all; without this the missing password below would
  // prove nothing.
  EXPECT_NE(bodies.find("ann@example.org"), std::string::npos);
  EXPECT_EQ(bodies.find("secret99"), std::string::npos) << "no password goes with an account";
}

TEST_F(LoginOnXTest, ALoginThatSucceedsClosesTheWizardRunsTheContinuationOnceAndKeepsOnlyTheEmail) {
  Open(false);
  Type("email", "kept@example.org");
  Type("pwd", "secret77");
  Click(Right());
  EXPECT_TRUE(TickUntil([&] { return continued == 1; }));
  // Leaves time for a second run of the continuation, which the wait for 1 would not notice.
  Tick(20);
  EXPECT_EQ(continued, 1);
  EXPECT_EQ(tether::GetUserID(), 42u);
  // An empty foreground counts as closed too: the default key stands for the missing child.
  EXPECT_NE(
      Editor().GetForeground().GetLast() ? static_cast<Object*>(Editor().GetForeground().GetLast())->GetID() : Key32(),
      kOverlayID)
      << "the wizard closed";
  // The settings reach the file within a second of the change.
  EXPECT_TRUE(TickUntil([&] { return StoredUnderLastEmail().find("kept@example.org") == 0; }))
      << StoredUnderLastEmail();
  // Searched only now that the e-mail has reached the file, so the settings are known to have been
  // written.
  EXPECT_EQ(FilesHolding("secret77"), std::vector<std::string>());
}

TEST_F(LoginOnXTest, TheLastSubmittedEmailFillsAnEmptyLoginPage) {
  UseService("api/error");
  Open(false);
  Type("email", "last@example.org");
  Type("pwd", "secret77");
  Key("Return");
  // The login failed, yet the e-mail is expected to be remembered: submitting it is enough.
  ASSERT_TRUE(ShowsTitle("Error"));
  GetWizard().Close();
  // Lets the closed overlay leave before the next one is shown.
  Tick(40);
  Show(false);
  ASSERT_TRUE(ShowsTitle("Please enter your account details"));
  EXPECT_EQ(Text("email"), "last@example.org") << "a fresh wizard";
  EXPECT_EQ(Text("pwd"), "");
}

TEST_F(LoginOnXTest, AgreeWaitsForTheTermsToBeScrolledToTheirEndOncePerWindow) {
  Open(true);
  ASSERT_TRUE(ShowsTitle("Orvane Cloud Services Terms"));
  EXPECT_EQ(Shown(Left()), "Cancel");
  EXPECT_EQ(Shown(Right()), "Agree");
  // The clock runs on with nothing scrolled, so time alone must not enable Agree.
  TickFor(std::chrono::milliseconds(800));
  EXPECT_FALSE(Enabled(Right())) << "not read yet";
  // The flag sits on the window's foreground, which is why reading counts once per window and a
  // reopened editor starts without it.
  EXPECT_FALSE(GLX::GetFlag(Editor().GetForeground(), kTermsRead, false));
  auto* view = Find<GLX::ViewPort>(Page());
  ASSERT_NE(view, nullptr);
  EXPECT_GT(view->GetView().GetMaxRange().height, view->GetView().GetViewRange().height + 1) << "a text to scroll";
  // The wheel acts where the pointer is and Return where the focus is, so the view needs both.
  PointAt(*view);
  view->Focus();
  Key("Return");
  EXPECT_EQ(Title(), "Orvane Cloud Services Terms") << "Return does nothing yet";
  Key("Escape");
  EXPECT_EQ(Title(), "Orvane Cloud Services Terms") << "nor does Escape close the wizard";
  // Button 5 is the wheel turned down; sixty notches are meant to pass the end of the text.
  Testing::RunTool("xdotool click --repeat 60 --delay 10 5");
  ASSERT_TRUE(TickUntil([&] { return Enabled(Right()); })) << "scrolled to the end";
  EXPECT_TRUE(GLX::GetFlag(Editor().GetForeground(), kTermsRead, false));
  // The pointer's coming in gave the window's focus to the editor: back to the text, as the page had it.
  view->Focus();
  Key("Return");
  ASSERT_TRUE(ShowsTitle("Please enter your account details"));
  Click(Left());
  ASSERT_TRUE(ShowsTitle("Orvane Cloud Services Terms"));
  // Back on the terms nothing was scrolled again; the window's flag enables Agree.
  EXPECT_TRUE(Enabled(Right())) << "read once in this window";
}

// The first line ran under the scroll bar ("...the Orvan|e"), and every
// paragraph began with the blank after its "[1]".
TEST_F(LoginOnXTest, TheTermsParagraphsStayClearOfTheScrollBarAndBeginWithTheirWords) {
  Open(true);
  ASSERT_TRUE(ShowsTitle("Orvane Cloud Services Terms"));
  auto* view = Find<GLX::ViewPort>(Page());
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(TickUntil([&] { return view->GetSize().width > 0; })) << "laid out";
  const GLX::Rect port = GLX::GetAbsRect(*view);
  // The scroll bar's width, which lies over the content's right side.
  constexpr float kScrollBar = 16;
  unsigned int paragraphs = 0;
  for (GLX::Core::Object* at = view->GetContent().GetFirst(); at; at = at->GetNext(), ++paragraphs) {
    Object& paragraph = static_cast<Object&>(*at);
    const GLX::Rect rect = GLX::GetAbsRect(paragraph);
    EXPECT_GT(rect.width, 0) << paragraphs;
    // A view at x = 20 and 368 wide lets a paragraph reach 20 + 368 - 16 = 372 at most.
    EXPECT_LE(rect.x + rect.width, port.x + port.width - kScrollBar) << "paragraph " << paragraphs;
    EXPECT_NE(Shown(paragraph).substr(0, 1), " ") << "paragraph " << paragraphs;
  }
  // Keeps the loop from passing on an empty view, where it would check nothing.
  EXPECT_GE(paragraphs, 3u);
}

// The terms used to be scrolled through at every sign-in, in every new window.
TEST_F(LoginOnXTest, TheTermsAreReadOncePerAccountAndVersion) {
  // A real sign-in comes first; the cases below then overwrite the two settings that decide
  // whether the terms count as read.
  Open(true);
  ASSERT_TRUE(ShowsTitle("Orvane Cloud Services Terms"));
  auto* view = Find<GLX::ViewPort>(Page());
  ASSERT_NE(view, nullptr);
  PointAt(*view);
  Testing::RunTool("xdotool click --repeat 60 --delay 10 5");
  ASSERT_TRUE(TickUntil([&] { return Enabled(Right()); })) << "scrolled to the end";
  Click(Right());
  ASSERT_TRUE(ShowsTitle("Please enter your account details"));
  Type("email", "kept@example.org");
  Type("pwd", "secret77");
  Click(Right());
  ASSERT_TRUE(TickUntil([&] { return continued == 1; })) << "signed in";
  const Key32 version = ReadTerms(CloudServicesTerms).version;
  struct Case {
    const char* what;
    const char* lastEmail;
    Key32 agreed;
    bool enabled;
  };
  for (const Case c : {Case{"the account that agreed, in a new window", "kept@example.org", version, true},
                       Case{"another account", "other@example.org", version, false},
                       Case{"the account, after the terms changed", "kept@example.org", Key32("older terms"), false}}) {
    SCOPED_TRACE(c.what);
    StoreAgreedTerms(global->GetSettings(), CStringView("kept@example.org"), c.agreed);
    StoreSetting(global->GetSettings(), kLastLoginEmail,
                 Array<unsigned char>(ArrayViewOfType<const unsigned char>(
                     reinterpret_cast<const unsigned char*>(c.lastEmail), std::strlen(c.lastEmail))));
    // A new window drops the foreground's flag, so only the stored agreement can enable Agree.
    CloseEditor();
    OpenEditor();
    ASSERT_FALSE(GLX::GetFlag(Editor().GetForeground(), kTermsRead, false)) << "a new window";
    Show(true);
    ASSERT_TRUE(ShowsTitle("Orvane Cloud Services Terms"));
    TickFor(std::chrono::milliseconds(400));
    EXPECT_EQ(Enabled(Right()), c.enabled);
    GetWizard().Close();
    // The overlay has to be gone before the next case closes the editor and shows another wizard.
    Tick(40);
  }
}

TEST_F(LoginOnXTest, TermsThatFitTheirViewEnableAgreeAtTheFirstLook) {
  Wizard& wizard = Open(true);
  ASSERT_TRUE(ShowsTitle("Orvane Cloud Services Terms"));
  // A body tall enough for the whole text.
  GLX::SetBounds(wizard.GetBody(), Key32(), GLX::Size{368, 4000}, GLX::kLarge);
  auto* view = Find<GLX::ViewPort>(Page());
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(TickUntil([&] {
    // One unit of tolerance for the heights. Before layout both are 0 and 0 + 1 >= 0 would already
    // hold, hence the second condition.
    return view->GetView().GetViewRange().height + 1 >= view->GetView().GetMaxRange().height &&
           view->GetView().GetMaxRange().height > 0;
  })) << "the text fits";
  // No wheel is turned in this test: the fit alone has to set the flag and enable the button.
  EXPECT_TRUE(TickUntil([&] { return Enabled(Right()); }));
  EXPECT_TRUE(GLX::GetFlag(Editor().GetForeground(), kTermsRead, false));
}

TEST_F(LoginOnXTest, AClickOutsideDuringPleaseWaitClosesTheWizardAndTheLateReplyChangesNothing) {
  // Holds the reply back, so the wizard stays on its busy page until the test calls a callback.
  HeldLogin login;
  Open(false, login.Function());
  Type("email", "a@b.c");
  Type("pwd", "abcd");
  Key("Return");
  ASSERT_EQ(login.calls, 1);
  // The reference keeps the wizard alive after its overlay has left, for the last check.
  Reference<Wizard> wizard(GetWizard());
  Object& progress = wizard->GetContent();
  EXPECT_FALSE(progress.IsA<GLX::Form>()) << "the busy page";
  Object& overlay = static_cast<Object&>(wizard->GetParent());
  const GLX::Rect inside = GLX::GetAbsRect(*wizard);
  // The click lands 10 units inside the window's corner, at (138, 74) for a window at (128, 64); a
  // wizard starting beyond 20 is surely missed by it.
  ASSERT_GT(inside.x, 20.0f);
  const auto window = Editor().GetRect();
  Testing::RunTool("xdotool mousemove " + std::to_string(static_cast<int>(window.x) + 10) + " " +
                   std::to_string(static_cast<int>(window.y) + 10) + " click 1");
  // The overlay gives up its id when it starts to leave, and may still exist then.
  ASSERT_TRUE(TickUntil([&] { return overlay.GetID() != kOverlayID; })) << "the overlay left";
  // A reply after the close, while the overlay still leaves, used to show its box and run the continuation.
  login.success();
  login.failure(tether::Detail::Messages());
  Tick(5);
  EXPECT_EQ(continued, 0);
  // The busy page is still the content, so neither reply has put up a message box.
  EXPECT_EQ(&wizard->GetContent(), &progress);
}

}  // namespace
}  // namespace ORV
