/*
 * Builds a view on a recording renderer and checks it from outside: through its public methods,
 * through events emitted on its header and popup, and through the tree of objects beneath it. A
 * shared fixture starts the file, desktop and GUI libraries and opens the view on repository 1 of
 * "local" before any namespace is registered, so a test that wants a real database registers a
 * factory on the fixture's session first. The view then asks that session for its database when
 * GetDatabaseView is called. Free helpers build repositories, flatten menus to strings and find
 * the header. The listers and failures used here answer inside the call, so results can be checked
 * on the next line without waiting.
 */
#include "services/quarry/View.h"

#include "framework/core/Library.h"
#include "framework/core/NullInstance.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/render/tests/RecordingRenderer.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/system/Services.h"
#include "framework/system/linux/App.h"
#include "services/quarry/Session.h"
#include "services/quarry/MetaData.h"
#include "framework/gui/library/Overlay.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/Window.h"
#include "services/quarry/tests/DatabaseViewTesting.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "services/quarry/tests/QuarryTesting.h"

#include <gtest/gtest.h>

// The record-store pane the main view shows: its client areas, its big-view
// flag, the database view of its repository and a state of no bytes.

namespace Quarry {
namespace {

using Vantor::GLX::Object;

// The null instance is one shared object, so a test recognises it by comparing addresses, not by
// comparing with nullptr.
Object& NullObject() { return *Vantor::Detail::NullInstance<Object>::instance; }

// The application and the session are made by member initialisers, before SetUp runs, so both
// exist when the view is created. Members are destroyed in reverse order, which keeps the session
// alive until after the view.
class ViewTest : public ::testing::Test {
 protected:
  // The order matters: the pool is passed to the desktop and to the GUI library, and the view is
  // created once all of them stand.
  void SetUp() override {
    mFiles = &Vantor::File::AquireLibrary(Vantor::AquireLibrary());
    mPool = Vantor::File::ResourcePool::Create("View tests", *Vantor::File::FileSystem::Create(true));
    Vantor::GLX::Core::Desktop::Aquire(*mPool, mRenderer);
    mLibrary = &Vantor::GLX::AquireLibrary(*mPool, Vantor::System::Renderer::Configuration());
    // "Kerf" is the key that repositories must list in their relevance to appear in this view's
    // menu. "local" has no factory yet, so the view starts without a real database.
    mView = View::Create(Vantor::Key32("Kerf"), {Vantor::Key32("local"), Vantor::Key32(1u)}, *Vantor::Detail::NullInstance<Vantor::GLX::Style>::instance);
  }
  // Lets go in the reverse order of SetUp, the view first, while the library and pool it was built
  // on are still held.
  void TearDown() override {
    mView = nullptr;
    mLibrary = nullptr;
    mPool = nullptr;
    mFiles = nullptr;
  }

  Vantor::Reference<Vantor::Object, false> mFiles;
  Vantor::Reference<Vantor::File::ResourcePool> mPool;
  Vantor::GLX::Testing::RecordingRenderer mRenderer;
  Vantor::Reference<Vantor::GLX::Library, false> mLibrary;
  /// The main-thread ticks that purge the record store's databases.
  Vantor::Reference<Vantor::Object> mApp{&Vantor::System::Linux::App::Aquire()};
  // The tests register their namespaces on this session, and the view retrieves its databases from
  // it.
  Vantor::Reference<Session> session{&Session::Aquire(false)};
  Vantor::Reference<View> mView;
};

TEST_F(ViewTest, TheStoresViewsFindItByItsClassRecord) {
  EXPECT_STREQ(View::kObjectType.GetName(), "View");
  EXPECT_TRUE(mView->IsA<Object>());
  EXPECT_TRUE(mView->IsA<View>());
}

// Each area is compared with the ones before it, which covers every pair once. The index
// kClientAreas is the first one out of range, the likeliest place for a bound that is off by one.
TEST_F(ViewTest, FourClientAreasLieInTheHeaderAndAnyOtherIndexIsTheNullObject) {
  for (unsigned int index = 0; index < View::kClientAreas; ++index) {
    SCOPED_TRACE(index);
    Object& area = mView->GetClientArea(index);
    ASSERT_NE(&area, &NullObject());
    EXPECT_EQ(&area.GetParent().GetParent(), mView.Get()) << "inside the header, inside the view";
    for (unsigned int other = 0; other < index; ++other) EXPECT_NE(&mView->GetClientArea(other), &area);
  }
  EXPECT_EQ(&mView->GetClientArea(View::kClientAreas), &NullObject());
}

// Siblings are linked from the lowest to the topmost, so the database view, though made later than
// the header, must come before it in the child list.
TEST_F(ViewTest, TheDatabaseViewShowsTheRepositorysDatabaseBelowTheHeaderMadeOnceAsked) {
  EXPECT_EQ(mView->GetFirst()->GetNext(), nullptr) << "the header alone until asked";
  DatabaseView& shown = mView->GetDatabaseView();
  EXPECT_TRUE(shown.GetDatabase().IsA<NullDB>()) << "no namespace is registered";
  EXPECT_EQ(&shown.GetParent(), mView.Get());
  EXPECT_EQ(shown.GetNext(), &mView->GetClientArea(0).GetParent()) << "below the header";
  // Asking again while nothing has changed must give the same object, not a second view.
  EXPECT_EQ(&mView->GetDatabaseView(), &shown);

  // The namespace arrives after the view has already shown the null database, so the next request
  // has to notice that the session now gives another database and replace the view.
  session->RegisterNamespace(Vantor::CStringView("local", 5), [](Session&, Vantor::Key32 domain, Vantor::Key32 cls) {
    return new (Vantor::Heap{}) Testing::WaitingDatabase(domain, cls);
  });
  // A weak reference watches the old view without keeping it alive; a counted one would itself
  // stop it from going. Once its target has gone it yields the null instance, which is what the
  // check below compares with.
  const Vantor::Detail::WeakReference<Vantor::GLX::Core::Object> old(shown);
  DatabaseView& opened = mView->GetDatabaseView();
  EXPECT_EQ(&opened.GetDatabase(), &session->Retrieve(Vantor::Key32("local"), Vantor::Key32(1u)));
  EXPECT_EQ(&opened.GetParent(), mView.Get());
  EXPECT_EQ(old.Get(), Vantor::Detail::NullInstance<Vantor::GLX::Core::Object>::instance)
      << "the null database's view was let go";
  EXPECT_EQ(mView->GetFirst()->GetNext()->GetNext(), nullptr) << "one database view";
}

TEST_F(ViewTest, TheBigViewIsSwitchedOnAndOff) {
  EXPECT_FALSE(mView->BigViewEnabled());
  mView->EnableBigView(true);
  EXPECT_TRUE(mView->BigViewEnabled());
  mView->EnableBigView(false);
  EXPECT_FALSE(mView->BigViewEnabled());
}

// 0.4267 becomes 42.67 and rounds to 42.7. The last case, 0.0004, is 0.04 percent and prints as
// 0.0%: the dots depend on the progress being exactly zero, not on the rounded text being zero.
TEST_F(ViewTest, TheActivityLabelShowsTheProgressToOneDecimalOrDotsAtZero) {
  const struct {
    float progress;
    const wchar_t* text;
  } cases[] = {{0.4267f, L"Synchronising 42.7%"}, {0.0f, L"Synchronising..."}, {1.0f, L"Synchronising 100.0%"},
               {0.0004f, L"Synchronising 0.0%"}};
  for (const auto& each : cases) {
    const Vantor::WString text = View::ActivityText(L"Synchronising", each.progress);
    EXPECT_EQ(std::wstring(text.begin(), text.end()), std::wstring(each.text)) << each.progress;
  }
}

/// A repository of key with the text properties given (name, value), relevant to "Kerf".
Repository MakeRepository(unsigned int key, std::initializer_list<std::pair<const char*, const char*>> texts) {
  Vantor::Reference<Vantor::Data::Dynamic, false> properties(new (Vantor::Heap{}) Vantor::Data::Dynamic());
  // Relevance is a list parted by semicolons. It is set before the loop so that a "relevance" pair
  // in texts replaces this default, which is how a test makes a repository that "Kerf" should not
  // see.
  Vantor::Data::Detail::Setter<Vantor::CString>::Set(*properties, kRelevance, Vantor::CString("Other;Kerf"));
  for (const auto& [name, value] : texts) {
    // The order value lives under the view's own property key, while the other names are turned
    // into keys directly. It is stored as text like the rest.
    const Vantor::Key32 id = std::strcmp(name, "order") == 0 ? View::kOrderProperty : Vantor::Key32(name);
    Vantor::Data::Detail::Setter<Vantor::CString>::Set(*properties, id, Vantor::CString(value));
  }
  return Repository(Vantor::Key32(key), properties);
}

// Flattens the sections to one line per group, in brackets, followed by its entry names, so that
// grouping and order are checked in a single comparison. The section without a group shows as
// "[]".
std::vector<std::string> Listing(const Vantor::Array<View::MenuSection>& sections) {
  std::vector<std::string> lines;
  for (const View::MenuSection& section : sections) {
    lines.push_back("[" + std::string(section.group.begin(), section.group.end()) + "]");
    for (const View::MenuEntry& entry : section.entries) lines.emplace_back(entry.name.begin(), entry.name.end());
  }
  return lines;
}

// The input is shuffled on purpose. Groups sort by text, the empty one first and "Sh" before
// "Shop", which it only begins. Within "Shop" the larger order value leads, so High with 5 comes
// first, and the three with 1 follow by name: Alpha, Beta, Low.
TEST_F(ViewTest, TheRepositoryMenuGroupsByGroupTextAndOrdersByOrderValueThenName) {
  std::vector<Repository> repositories = {
      MakeRepository(1, {{"name", "Low"}, {"group", "Shop"}, {"order", "1"}}),
      MakeRepository(2, {{"name", "High"}, {"group", "Shop"}, {"order", "5"}}),
      MakeRepository(3, {{"name", "Beta"}, {"group", "Shop"}, {"order", "1"}}),
      MakeRepository(4, {{"name", "Loose"}}),
      MakeRepository(5, {{"name", "Mine"}, {"group", "Sh"}}),
      MakeRepository(6, {{"name", "Alpha"}, {"group", "Shop"}, {"order", "1"}})};
  // This repository lists only "Other" as its relevance, so sorting for "Kerf" must drop it; it is
  // absent from the expected listing.
  Vantor::Reference<Vantor::Data::Dynamic, false> foreign(new (Vantor::Heap{}) Vantor::Data::Dynamic());
  Vantor::Data::Detail::Setter<Vantor::CString>::Set(*foreign, kRelevance, Vantor::CString("Other"));
  Vantor::Data::Detail::Setter<Vantor::CString>::Set(*foreign, Vantor::Key32("name"), Vantor::CString("Foreign"));
  repositories.emplace_back(Vantor::Key32(7u), foreign);
  const auto sections = View::SortRepositories(
      Vantor::ArrayViewOfType<const Repository>(repositories.data(), static_cast<unsigned int>(repositories.size())),
      Vantor::Key32("Kerf"));
  EXPECT_EQ(Listing(sections),
            (std::vector<std::string>{"[]", "Loose", "[Sh]", "Mine", "[Shop]", "High", "Alpha", "Beta", "Low"}));
  ASSERT_EQ(sections.GetSize(), 3u);
  // The key must travel with its name: High was made with key 2 and now stands first in the third
  // section.
  EXPECT_EQ(sections[2].entries[0].key, Vantor::Key32(2u));
}

// Uses one state with a single byte and one with none, as the empty one must survive the round
// trip too. They are added with repository 2 before 1, while the encoded form has its keys in
// order.
TEST_F(ViewTest, ItsStateReadsBackAndADamagedOneKeepsTheViewsOwn) {
  View::States states;
  const unsigned char first[] = {1, 2, 3};
  states.Retrieve(View::StateKey({Vantor::Key32("local"), Vantor::Key32(2u)})).Append(first[0]);
  states.Retrieve(View::StateKey({Vantor::Key32("local"), Vantor::Key32(1u)}));
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  View::WriteState(encoder, {Vantor::Key32("local"), Vantor::Key32(2u)}, states);
  // A 12-byte header, then 12 bytes for each of the two states plus the contents of each: 12 + 24
  // + 1 = 37 bytes.
  ASSERT_EQ(bytes.GetSize(), 12u + 2 * 12u + 1u);

  mView->Decode(*std::make_unique<Vantor::Data::Decoder>(
      Vantor::ArrayViewOfType<const unsigned char>(bytes.GetData(), bytes.GetSize())));
  EXPECT_EQ(mView->GetRepository(), (View::Repository{Vantor::Key32("local"), Vantor::Key32(2u)}));
  Vantor::Array<unsigned char> again;
  Vantor::Data::Encoder reencoder(again);
  // Writing the view's state out again shows that it kept what it read, including the state of
  // repository 1, which it is not showing.
  mView->Encode(reencoder);
  View::Repository repository;
  View::States read;
  Vantor::Data::Decoder back(Vantor::ArrayViewOfType<const unsigned char>(again.GetData(), again.GetSize()));
  ASSERT_TRUE(View::ReadState(back, repository, read));
  EXPECT_TRUE(back.AtEnd());
  EXPECT_EQ(repository, mView->GetRepository());
  EXPECT_NE(read.Search(View::StateKey({Vantor::Key32("local"), Vantor::Key32(1u)})), View::States::kNotFound);

  // Tries each proper prefix, from 0 to 36 bytes. None may pass for a shorter but complete state,
  // and the decoder has to be marked as failed as well.
  for (unsigned int cut = 0; cut < bytes.GetSize(); ++cut) {
    Vantor::Data::Decoder decoder(Vantor::ArrayViewOfType<const unsigned char>(bytes.GetData(), cut));
    EXPECT_FALSE(View::ReadState(decoder, repository, read)) << cut;
    EXPECT_TRUE(decoder.IsFailed());
  }
  // The two keys swapped: out of order.
  Vantor::Array<unsigned char> disordered = bytes;
  // Offsets 16 and 28 are the same byte of the first and second key. The second record starts at
  // 24 because the first state has no contents; with contents there, this offset would have to
  // move.
  std::swap(disordered[12 + 4], disordered[12 + 12 + 4 + 0]);
  // A bare 12-byte header ending in the largest 32-bit value, with nothing behind it: reading must
  // fail on it.
  const unsigned char huge[] = {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  const Vantor::ArrayViewOfType<const unsigned char> damaged[] = {
      Vantor::ArrayViewOfType<const unsigned char>(disordered.GetData(), disordered.GetSize()),
      Vantor::ArrayViewOfType<const unsigned char>(huge, sizeof huge)};
  // The view is on repository 2 by now. A failed Decode must leave it there, not half changed.
  const View::Repository before = mView->GetRepository();
  for (const auto& state : damaged) {
    Vantor::Data::Decoder decoder(state);
    mView->Decode(decoder);
    EXPECT_TRUE(decoder.IsFailed());
    EXPECT_EQ(mView->GetRepository(), before);
  }
}

TEST_F(ViewTest, SwitchingToAnotherRepositoryAndBackRestoresTheFirstOnesSelection) {
  // Both repositories get the same two records, so an empty selection in the second cannot be
  // explained by a missing record. Only the class key tells the databases apart.
  session->RegisterNamespace(Vantor::CStringView("local", 5), [](Session&, Vantor::Key32, Vantor::Key32 cls) {
    auto* database = new (Vantor::Heap{}) Testing::PlainDatabase(Testing::kViewSchema, cls);
    database->Add({11, "alpha", u"one", {"rock"}});
    database->Add({12, "beta", u"two", {"pop"}});
    return database;
  });
  const View::Repository a{Vantor::Key32("local"), Vantor::Key32(1u)};
  const View::Repository b{Vantor::Key32("local"), Vantor::Key32(2u)};
  mView->Open(a);
  auto& first = static_cast<DatabaseViewImpl&>(mView->GetDatabaseView());
  first.GetResultsPane().GetSelection().Retrieve(1u);
  // Holding the first database keeps it alive while the other repository is open. Without this its
  // address could be reused, and the comparison after switching back would prove nothing.
  const Vantor::Reference<Database> kept(first.GetDatabase());
  mView->Open(b);
  auto& second = static_cast<DatabaseViewImpl&>(mView->GetDatabaseView());
  ASSERT_EQ(second.GetDatabase().GetClassKey(), Vantor::Key32(2u));
  EXPECT_TRUE(second.GetSelection().Empty());
  mView->Open(a);
  // The database view is fetched anew after each Open, since a change of database can replace the
  // object and leave the earlier reference dangling.
  auto& back = static_cast<DatabaseViewImpl&>(mView->GetDatabaseView());
  ASSERT_EQ(&back.GetDatabase(), kept.Get());
  ASSERT_EQ(back.GetSelection().GetSize(), 1u);
  EXPECT_EQ(back.GetSelection().begin()->key, 1u);
  EXPECT_EQ(&back.GetHeader(), &static_cast<Header&>(mView->GetClientArea(0).GetParent()))
      << "the database view uses the store view's header";
}

/// The store view's header: its oldest child.
Header& HeaderOf(View& view) {
  Vantor::GLX::Core::Object* at = view.GetFirst();
  while (at && !at->IsA<Header>()) at = at->GetNext();
  EXPECT_NE(at, nullptr);
  return static_cast<Header&>(*at);
}

// Walks the content from its last child to its first, which gives the entries as they read from
// top to bottom. The content's first child is therefore the bottom entry. An entry without text is
// listed as "-".
std::vector<std::string> EntriesOf(Vantor::GLX::Menu& menu) {
  std::vector<std::string> entries;
  for (Vantor::GLX::Core::Object* at = menu.GetContent().GetLast(); at; at = at->GetPrevious()) {
    const Vantor::WString& text = Vantor::GLX::GetText(static_cast<Object&>(*at), Vantor::Key32());
    std::string narrow;
    // Narrowing each character is enough for the plain ASCII labels these tests compare.
    for (const wchar_t c : text) narrow += static_cast<char>(c);
    entries.push_back(narrow.empty() ? "-" : narrow);
  }
  return entries;
}

// Hands the popup's handler an empty menu and lets it fill that, so no window is needed. The
// entries that answer at once are in place on return.
Vantor::Reference<Vantor::GLX::Menu> OpenRepositoryMenu(View& view) {
  Vantor::Reference<Vantor::GLX::Menu> menu = Vantor::GLX::Menu::Create();
  Vantor::Data::Dynamic fields;
  Vantor::Data::Detail::Setter<Object>::Set(fields, Vantor::GLX::Property::kMenu, *menu);
  EXPECT_TRUE(Vantor::GLX::Event::Emit(HeaderOf(view).GetRepositoryPopup(), Vantor::GLX::MsgID::kMenuOpen,
                                       std::move(fields)));
  return menu;
}

TEST_F(ViewTest, TheRepositoryMenuWaitsForTheServerAndAFailingServerSaysNoConnection) {
  ASSERT_TRUE(HeaderOf(*mView).IsA<Header>());
  EXPECT_EQ(HeaderOf(*mView).GetRepositoryPopup().GetID(), Header::kRepositoryID);
  const auto factory = [](Session&, Vantor::Key32 domain, Vantor::Key32 cls) {
    return new (Vantor::Heap{}) Testing::WaitingDatabase(domain, cls);
  };
  session->RegisterNamespace(
      Vantor::CStringView("local", 5),
      [](Vantor::CStringView, AccessLevel, const RepositoriesCallback& answer, const FailureCallback&) -> Request& {
        // Both listed repositories start out relevant to "Kerf"; the second overrides that with
        // "Other" and must not reach the menu.
        const Repository repositories[] = {MakeRepository(4, {{"name", "Mine"}}),
                                           MakeRepository(5, {{"name", "Theirs"}, {"relevance", "Other"}})};
        answer({repositories, 2});
        return *Vantor::Detail::NullInstance<Request>::instance;
      },
      factory);
  Vantor::Reference<Vantor::GLX::Menu> menu = OpenRepositoryMenu(*mView);
  std::vector<std::string> entries = EntriesOf(*menu);
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.front(), "Contacting server...") << "only the local namespace answered";
  EXPECT_EQ(entries.back(), "Mine") << "the irrelevant repository is left out";
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "Theirs"), 0);

  // Choosing the entry opens its repository.
  Vantor::GLX::Core::Object* mine = menu->GetContent().GetFirst();
  Vantor::Data::Dynamic choice;
  Vantor::Data::Detail::Setter<Object>::Set(choice, Vantor::GLX::Property::kItem, static_cast<Object&>(*mine));
  Vantor::GLX::Event::Emit(*menu, Vantor::GLX::MsgID::kMenuSelect, std::move(choice));
  // The domain comes from the namespace that listed the entry and the class from the repository's
  // key, 4.
  EXPECT_EQ(mView->GetRepository(), (View::Repository{Vantor::Key32("local"), Vantor::Key32(4u)}));

  // The second namespace reports failure before its lister returns. A new menu is opened to see
  // it, whose first line must now say so instead of waiting.
  session->RegisterNamespace(
      Vantor::CStringView("Nimbus", 6),
      [](Vantor::CStringView, AccessLevel, const RepositoriesCallback&, const FailureCallback& failure) -> Request& {
        failure();
        return *Vantor::Detail::NullInstance<Request>::instance;
      },
      factory);
  menu = OpenRepositoryMenu(*mView);
  entries = EntriesOf(*menu);
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.front(), "No Connection");
}

// The repository menu opens on the window's foreground, apart from the view. A view taken from its
// pane and let go while its menu was open left the menu on screen, and a choice on it opened the
// repository on the freed view.
TEST_F(ViewTest, TheRepositoryMenuClosesWithItsViewAndAChoiceOnItReachesNothing) {
  namespace GLX = Vantor::GLX;
  using Vantor::Data::Detail::Setter;
  session->RegisterNamespace(
      Vantor::CStringView("local", 5),
      [](Vantor::CStringView, AccessLevel, const RepositoriesCallback& answer, const FailureCallback&) -> Request& {
        const Repository repositories[] = {MakeRepository(4, {{"name", "Mine"}})};
        answer({repositories, 1});
        return *Vantor::Detail::NullInstance<Request>::instance;
      },
      [](Session&, Vantor::Key32 domain, Vantor::Key32 cls) {
        return new (Vantor::Heap{}) Testing::WaitingDatabase(domain, cls);
      });
  // Here the popup really opens, so the view needs a place in a window, unlike in the tests that
  // send the popup a menu of their own.
  const Vantor::Reference<GLX::Window> window(new (Vantor::Heap{}) GLX::Window());
  const Vantor::Reference<Object> pane(new (Vantor::Heap{}) Object());
  window->SetContent(*pane);
  mView->SetParent(*pane);
  GLX::Popup& popup = HeaderOf(*mView).GetRepositoryPopup();
  popup.GetBehaviour().Open();
  Object* opened = Setter<Object>::Get(popup, GLX::Property::kMenu);
  ASSERT_TRUE(opened && opened->IsA<GLX::Menu>()) << "the popup opens its menu";
  // Counted references to the menu and, below, to its entry keep both alive after the view has
  // gone, so the test can still ask whether the menu is open and send a choice on it.
  const Vantor::Reference<GLX::Menu> menu(static_cast<GLX::Menu*>(opened));
  ASSERT_EQ(EntriesOf(*menu).back(), "Mine");
  const Vantor::Reference<Object> mine(static_cast<Object*>(menu->GetContent().GetFirst()));

  const Vantor::Detail::WeakReference<GLX::Core::Object> view(mView.Get());
  // Two holders have to let go before the view is freed: the pane, through Detach, and the
  // fixture's own reference.
  mView->Detach();
  mView = nullptr;
  ASSERT_TRUE(GLX::Core::IsNull(*view)) << "the view went";
  EXPECT_FALSE(menu->IsOpen()) << "its menu closed with it";
  // The choice a click on the entry sends: under the sanitizers a call into the freed view fails the test.
  Vantor::Data::Dynamic choice;
  Setter<Object>::Set(choice, GLX::Property::kItem, *mine);
  GLX::Event::Emit(*menu, GLX::MsgID::kMenuSelect, std::move(choice));
}

TEST_F(ViewTest, SignedOutItShowsTheNullDatabaseUnderALoginButtonAndNoRepository) {
  ASSERT_EQ(Session::GetUserID(), 0u);
  {
    // No frame loop runs in the test, so the tree is visited once by hand before the overlay is
    // looked for. The braces end the context before the checks begin.
    const Vantor::GLX::Core::Context access;
    Vantor::GLX::Core::Object::Internal::Visit(*mView);
  }
  Object* overlay = nullptr;
  for (Vantor::GLX::Core::Object* at = mView->GetFirst(); at; at = at->GetNext())
    if (static_cast<Object&>(*at).GetID() == Vantor::GLX::kOverlayID) overlay = static_cast<Object*>(at);
  ASSERT_NE(overlay, nullptr);
  ASSERT_NE(overlay->GetFirst(), nullptr);
  const Vantor::WString& login = Vantor::GLX::GetText(static_cast<Object&>(*overlay->GetFirst()), Vantor::Key32());
  EXPECT_EQ(std::wstring(login.begin(), login.end()), L"Login");
  const Vantor::WString& shown = Vantor::GLX::GetText(HeaderOf(*mView).GetRepositoryPopup(), Vantor::Key32());
  EXPECT_EQ(std::wstring(shown.begin(), shown.end()), L"No Repository");
}

// The flags are read from a database view made beforehand, so switching must reach the existing
// object. The second press has to clear the edit bit alone and leave the big-view bit set.
TEST_F(ViewTest, TheEditButtonTogglesTheEditModeBitTheDatabaseViewReads) {
  auto& shown = static_cast<DatabaseViewImpl&>(mView->GetDatabaseView());
  EXPECT_EQ(shown.GetViewFlags(), 0u);
  mView->EnableBigView(true);
  EXPECT_EQ(shown.GetViewFlags(), DatabaseViewImpl::kBigView);
  Vantor::GLX::Event press(Vantor::GLX::MsgID::kMouseDown);
  HeaderOf(*mView).GetEditButton().SetParent(HeaderOf(*mView));
  HeaderOf(*mView).GetEditButton().Emit(press);
  EXPECT_EQ(shown.GetViewFlags(), DatabaseViewImpl::kBigView | DatabaseViewImpl::kEditMode);
  HeaderOf(*mView).GetEditButton().Emit(press);
  EXPECT_EQ(shown.GetViewFlags(), DatabaseViewImpl::kBigView);
}

TEST_F(ViewTest, TheOpenRepositoryIsKeptAsEightBytesAndAValueOfAnotherSizeIsIgnored) {
  Vantor::Data::Dynamic settings;
  // Starts from values that differ from those written later, so a read that reports success
  // without filling the repository would be noticed.
  View::Repository repository{Vantor::Key32(1u), Vantor::Key32(2u)};
  EXPECT_FALSE(View::ReadOpenRepository(settings, repository));
  View::WriteOpenRepository(settings, {Vantor::Key32("local"), Vantor::Key32(9u)});
  const Vantor::Array<unsigned char> stored =
      Vantor::Data::Detail::Setter<Vantor::Array<unsigned char>>::Get(settings, View::kOpenRepositorySetting, {});
  // The layout is the domain key and then the class key, each with its lowest byte first, so class
  // 9 is stored as 9, 0, 0, 0. Building the bytes with shifts keeps the expectation independent of
  // the machine's byte order.
  const std::uint32_t local = Vantor::Key32("local").GetValue();
  const unsigned char expected[8] = {static_cast<unsigned char>(local), static_cast<unsigned char>(local >> 8),
                                     static_cast<unsigned char>(local >> 16), static_cast<unsigned char>(local >> 24),
                                     9, 0, 0, 0};
  ASSERT_EQ(stored.GetSize(), 8u);
  EXPECT_EQ(std::memcmp(stored.GetData(), expected, 8), 0);
  EXPECT_TRUE(View::ReadOpenRepository(settings, repository));
  EXPECT_EQ(repository, (View::Repository{Vantor::Key32("local"), Vantor::Key32(9u)}));
  Vantor::Data::Detail::Setter<Vantor::Array<unsigned char>>::Set(settings, View::kOpenRepositorySetting,
                                                                   Vantor::Array<unsigned char>{1, 2, 3});
  // Reset first, so that the check after the refused three-byte value shows the repository was
  // left untouched, not merely that it still held the earlier result.
  repository = {Vantor::Key32(1u), Vantor::Key32(2u)};
  EXPECT_FALSE(View::ReadOpenRepository(settings, repository));
  EXPECT_EQ(repository, (View::Repository{Vantor::Key32(1u), Vantor::Key32(2u)}));
}

/// A database that counts the synchronisations and cache clearings asked of it.
class CountingDatabase final : public Database {
 public:
  /// On no file.
  CountingDatabase(Session& owner, Vantor::Key32 domain, Vantor::Key32 cls) : Database(owner, domain, cls) {}
  bool CheckAccess(AccessLevel) const override { return false; }
  void OnSynchronise(std::uint32_t, std::uint32_t) override { ++synchronised; }
  void OnClearCache() override { ++cleared; }
  // Reports failure before returning and gives back an empty reference, so no request is left
  // pending and no records arrive to disturb the counts.
  Vantor::Reference<Request> OnGetChunks(UIDs, Keys, const Callback&, const Callback& failed) const override {
    failed();
    return Vantor::Reference<Request>();
  }
  int synchronised = 0;
  int cleared = 0;
};

TEST_F(ViewTest, F5SynchronisesTheOpenDatabaseAndShiftF5RebuildsIt) {
  session->RegisterNamespace(Vantor::CStringView("local", 5), [](Session& owner, Vantor::Key32 domain, Vantor::Key32 cls) {
    return new (Vantor::Heap{}) CountingDatabase(owner, domain, cls);
  });
  auto& database = static_cast<CountingDatabase&>(mView->GetDatabaseView().GetDatabase());
  ASSERT_TRUE(database.IsA<CountingDatabase>());
  // Showing the database may already have synchronised it, so the test counts from here instead of
  // from zero.
  const int before = database.synchronised;
  // The key is emitted on the header, and the press counts only if Emit gives back the view,
  // meaning that the view was the one to take it.
  const auto press = [this] {
    Vantor::GLX::Event key(Vantor::GLX::MsgID::kKeyDown);
    Vantor::Data::Detail::Setter<Vantor::System::KeyCode>::Set(key, Vantor::GLX::Property::kKeycode,
                                                                static_cast<Vantor::System::KeyCode>(5));
    return &HeaderOf(*mView).Emit(key) == mView.Get();
  };
  EXPECT_TRUE(press());
  EXPECT_EQ(database.synchronised, before + 1);
  EXPECT_EQ(database.cleared, 0);
  // Shift is state of the application, not part of the key event, so it is set before the press
  // and cleared right after; left set, it would carry over into whatever runs next in this
  // process.
  Vantor::System::Linux::App::GetInstance().SetModifierKeys(Vantor::System::kModifierShift);
  EXPECT_TRUE(press());
  Vantor::System::Linux::App::GetInstance().SetModifierKeys(0);
  EXPECT_EQ(database.cleared, 1) << "a rebuild drops the caches";
  // The rebuild also synchronises, once: with the plain press before it that makes two above the
  // starting count.
  EXPECT_EQ(database.synchronised, before + 2);
}

}  // namespace
}  // namespace Quarry
