/*
 * Drives the IDE's reload pass tick by tick and compares the order of what happened with an
 * expected list. FakeGUI, RecordingPool, the reload functions and the listener on the Global all
 * write into one events vector, so a pass reads as begin, reload, client names, signal, end. Tests
 * first call Settle to use up the marks left by creating clients and adding files, then script
 * what the pool sends during Reload, request a pass and tick once. The fixture installs the fake
 * GUI and switches the IDE on; the clients in mClients keep it on.
 */
#include "framework/core/Signal.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/ide/client/Client.h"
#include "framework/ide/client/GUIAccess.h"
#include "framework/ide/client/Global.h"
#include "framework/system/Library.h"
#include "framework/system/tests/AppFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Vantor::IDE {
namespace {

using Events = std::vector<std::string>;

/// Stands for a style sheet: the fake GUI takes it, and what derives from it, for one.
class Sheet : public Object {
  VANTOR_OBJECT_CLASS(Sheet, Object, "Test::Sheet")
};

// Lets the notification table check that a sheet is recognised through its base class, not just by
// its exact class.
class DerivedSheet final : public Sheet {
  VANTOR_OBJECT_CLASS(DerivedSheet, Sheet, "Test::DerivedSheet")
};

/// A desktop that comes and goes at the test's word; writes its bracket and
/// every style-sheet question down.
class FakeGUI final : public GUIAccess {
 public:
  explicit FakeGUI(Events& events) : mEvents(events) {}

  bool HasDesktop() const noexcept override { return desktop; }
  void BeginAccess() override { mEvents.push_back("begin"); }
  void EndAccess() override { mEvents.push_back("end"); }
  // The IDE asks this only for a client without a reload function, so "asked" also reveals the
  // moment its pool listener ran.
  bool IsStyleSheet(const Object& object) const noexcept override {
    mEvents.push_back("asked");
    return object.IsA<Sheet>();
  }

  bool desktop = true;

 private:
  Events& mEvents;
};

/// A pool that holds nothing: its Reload writes itself down and runs what
/// the test scripted, the notifications a real pool would send.
class RecordingPool final : public File::ResourcePool {
 public:
  RecordingPool(Events& events, File::FileSystem& files) : ResourcePool("Recording", files), mEvents(events) {}

  void Reload() override {
    mEvents.push_back("reload");
    ++reloads;
    // Calling an empty std::function throws, and most passes run with nothing scripted.
    if (onReload) onReload();
  }

  void Clear(const File::FileSystem::Lock&, unsigned int) override {}
  Token& RetrieveToken(const File::FileSystem::Lock&, const Factory&, unsigned int, WStringView,
                       ArrayViewOfType<const unsigned char>) override {
    return mToken;
  }
  unsigned int GetNumItems() const override { return 0; }
  Token* Query(const File::FileSystem::Lock&, unsigned int, WStringView) override { return nullptr; }
  void Enumerate(const File::FileSystem::Lock&, const Visitor&) override {}
  Token& InsertToken(WStringView, std::uint64_t, unsigned int, Object&) override { return mToken; }
  bool HasMissingItems() const override { return false; }
  void Locate(unsigned int, WStringView, WStringView) override {}
  void Discard(unsigned int, WStringView) override {}
  void LocateFolder(WStringView, WStringView) override {}
  void DiscardFolder(WStringView) override {}
  void DiscardAll() override {}
  bool Refresh() override { return false; }
  bool Flush(const File::FileSystem::Lock&) override { return false; }

  std::function<void()> onReload;
  int reloads = 0;

 private:
  Events& mEvents;
  // One token serves both RetrieveToken and InsertToken; the reload pass uses neither.
  Token mToken;
};

template <class T, class... Arguments>
Reference<T> Make(Arguments&&... arguments) {
  return new (Vantor::Heap{}) T(std::forward<Arguments>(arguments)...);
}

/// The IDE on over a recording pool, with the fake GUI installed and a
/// listener of the Global that writes "signal".
class ReloadTest : public System::Linux::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // Installed before the first tick, since each due tick asks the installed access for a
    // desktop; the replaced one is kept for TearDown.
    mSaved = &GUIAccess::Install(mGui);
    mGlobal = &Global::Enable(mSettings, *mPool, WStringView());
    mSignal.emplace(*mGlobal, [this] { events.push_back("signal"); });
  }
  // Detaches the listener, then drops the clients, whose last release ends the Global unless the
  // test already did. The check catches a test that leaves the IDE on, and only then does the fake
  // GUI, a member of this fixture, give way to the saved access.
  void TearDown() override {
    mSignal.reset();
    mClients.clear();
    EXPECT_FALSE(Global::IsEnabled());
    GUIAccess::Install(*mSaved);
    AppTest::TearDown();
  }

  /// A new client named group whose reload function writes its name.
  Client& AddClient(const char* group, bool withCallback = true) {
    std::wstring name(group, group + std::char_traits<char>::length(group));
    mClients.push_back(Client::Create(*mGlobal, WStringView(name.c_str())));
    Client& client = *mClients.back();
    // Captures the pointer, not the text, so group must outlive the client; the tests pass string
    // literals.
    if (withCallback) client.SetOnReload([this, group] { events.push_back(group); });
    // Refers to the client itself, not to its slot in mClients, so it stays valid when the vector
    // grows, for as long as the client is held.
    return client;
  }
  static void Tick(int ticks = 1) {
    for (int i = 0; i < ticks; ++i) System::TickMainTimer();
  }
  /// Runs the pass that the clients' creation asked for and forgets its events.
  void Settle() {
    // Makes the next tick due whether or not a mark is waiting. The pass uses up any mark and
    // leaves the tick counter at 0, so without a new mark or request the following 31 ticks run no
    // pass.
    mGlobal->RequestReload();
    Tick();
    events.clear();
  }
  /// Whether the next tick's pass ends with the Global's signal.
  bool NextPassSignals() {
    // Meant to follow Settle: a mark moves the counter to 255, so this tick wraps it to 0 and runs
    // a pass; without one it goes from 0 to 1, no pass runs and events stays empty.
    events.clear();
    Tick();
    return std::find(events.begin(), events.end(), "signal") != events.end();
  }
  /// Notifications the pool sends from its next Reload.
  void SendOnReload(File::ResourcePoolNotification kind, std::wstring path) {
    // Kind and path are captured by value because the function runs later, inside Reload. It is
    // sent again at each Reload until onReload is set to null.
    mPool->onReload = [this, kind, path] { mPool->Notify(kind, WStringView(path.c_str()), WStringView(path.c_str())); };
  }

  // Declared ahead of mGui and mPool, which both keep a reference to it.
  Events events;
  FakeGUI mGui{events};
  GUIAccess* mSaved = nullptr;
  Reference<RecordingPool> mPool{Make<RecordingPool>(events, *File::FileSystem::Create(true))};
  Data::Dynamic mSettings;
  Global* mGlobal = nullptr;
  // Optional because it can be attached only once SetUp has a Global, and a test may need to
  // detach it early.
  std::optional<SignalListener<>> mSignal;
  std::vector<Reference<Client>> mClients;
};

TEST_F(ReloadTest, AfterAMarkTheFirstTickPassesThenEvery32nd) {
  AddClient("A");
  std::vector<int> passes;
  for (int tick = 1; tick <= 65; ++tick) {
    const int before = mPool->reloads;
    Tick();
    if (mPool->reloads != before) passes.push_back(tick);
  }
  // The mark sets the 8-bit counter to 255, so tick 1 wraps it to 0; ticks 33 and 65 bring it to
  // 32 and 64, the next multiples of 32.
  EXPECT_EQ(passes, (std::vector<int>{1, 33, 65}));
}

TEST_F(ReloadTest, APassReloadsInsideTheBracketAndSignalsOnlyWhenMarked) {
  AddClient("A", false);
  Tick();
  EXPECT_EQ(events, (Events{"begin", "reload", "signal", "end"})) << "creation marked the Global";
  events.clear();
  // Exactly one interval: the counter runs from 0 to 32, so one pass falls in it.
  Tick(32);
  EXPECT_EQ(events, (Events{"begin", "reload", "end"})) << "nothing marked since";
}

TEST_F(ReloadTest, WithoutADesktopNothingReloadsAndTheFirstDueTickAfterItAppearsDoes) {
  mGui.desktop = false;
  AddClient("A", false);
  // The counter wraps to 0 and the tick is due, but it returns for want of a desktop before the
  // pass can use up the mark.
  Tick();
  EXPECT_TRUE(events.empty()) << "the first tick after the mark was due";
  mGui.desktop = true;
  // Takes the counter from 0 to 31, one short of the next due tick.
  Tick(31);
  EXPECT_TRUE(events.empty());
  Tick();
  EXPECT_EQ(events, (Events{"begin", "reload", "signal", "end"})) << "the mark waited for the desktop";
}

TEST_F(ReloadTest, ARequestedReloadPassesAtTheNextTickWithoutASignal) {
  AddClient("A");
  Settle();
  // Moves the counter but sets no mark, so the pass ends right after the pool's Reload.
  mGlobal->RequestReload();
  Tick();
  EXPECT_EQ(events, (Events{"begin", "reload", "end"}));
}

/// One client of a case: its group, the path it holds, whether the file is
/// a sheet and whether the client has a reload function.
struct Holder {
  const char* group;
  const wchar_t* path;
  // Chooses between a DerivedSheet and a plain Object as the file's object.
  bool sheet;
  bool callback;
};

TEST_F(ReloadTest, NotificationsMarkTheClientsHoldingThePath) {
  // Only kLocated for exactly a held path has an effect. The client is then due if it has a reload
  // function or if the file is no style sheet; a due client without a function still leads to the
  // signal. With two holders, "second" runs before "first" because it was created first, and
  // "other", holding another path, is not called.
  const struct {
    const char* what;
    File::ResourcePoolNotification kind;
    const wchar_t* path;
    std::vector<Holder> holders;
    Events expected;
  } cases[] = {
      {"kind 0", File::kChanged, L"/a.txt", {{"A", L"/a.txt", false, true}}, {}},
      {"kind 2", File::kDiscarded, L"/a.txt", {{"A", L"/a.txt", false, true}}, {}},
      {"an unknown path", File::kLocated, L"/b.txt", {{"A", L"/a.txt", false, true}}, {}},
      {"a prefix of a held path", File::kLocated, L"/a.tx", {{"A", L"/a.txt", false, true}}, {}},
      {"a sheet without a callback", File::kLocated, L"/a.txt", {{"A", L"/a.txt", true, false}}, {}},
      {"a sheet with one", File::kLocated, L"/a.txt", {{"A", L"/a.txt", true, true}}, {"A", "signal"}},
      {"a plain object without a callback", File::kLocated, L"/a.txt", {{"A", L"/a.txt", false, false}}, {"signal"}},
      {"two clients on one path",
       File::kLocated,
       L"/a.txt",
       {{"second", L"/a.txt", false, true}, {"other", L"/o.txt", false, true}, {"first", L"/a.txt", true, true}},
       {"second", "first", "signal"}},
  };
  // Keeps the IDE on between the cases.
  const Reference<Client> keeper = Client::Create(*mGlobal, WStringView(L"keeper"));
  for (const auto& test : cases) {
    std::vector<Reference<Object>> objects;
    for (const Holder& holder : test.holders) {
      objects.push_back(holder.sheet ? Reference<Object>(Make<DerivedSheet>()) : Make<Object>());
      AddClient(holder.group, holder.callback).AddFile(WStringView(holder.path), *objects.back());
    }
    // Uses up the marks from AddClient and AddFile, so a signal in the next pass can come only
    // from the notification.
    Settle();
    SendOnReload(test.kind, test.path);
    mGlobal->RequestReload();
    Tick();
    Events heard;
    // Leaves the reload functions and the signal; the bracket, the reload and the style-sheet
    // question have tests of their own.
    for (const std::string& event : events)
      if (event != "begin" && event != "end" && event != "reload" && event != "asked") heard.push_back(event);
    EXPECT_EQ(heard, test.expected) << test.what;
    // Cleared before Settle, whose pass would otherwise send the notification again; Settle then
    // uses up the mark left by the released clients.
    mPool->onReload = nullptr;
    mClients.clear();
    Settle();
  }
}

TEST_F(ReloadTest, AChangeMadeDuringAPassIsNotSignalledAgainButTheNextTickPasses) {
  Client& client = AddClient("A", false);
  Reference<Object> file = Make<Object>();
  client.AddFile(WStringView(L"/a.txt"), *file);
  // Set after the file is added; the function does not run during Settle, as no notification has
  // made the client pending.
  client.SetOnReload([&] {
    events.push_back("A");
    client.AddFile(WStringView(L"/added.txt"), *file);
  });
  Settle();
  SendOnReload(File::kLocated, L"/a.txt");
  mGlobal->RequestReload();
  Tick();
  // AddFile marks the Global in the middle of the pass, but there is still one signal, because the
  // pass drops the mark at its end.
  EXPECT_EQ(events, (Events{"begin", "reload", "A", "signal", "end"}));
  mPool->onReload = nullptr;
  events.clear();
  Tick();
  // The counter that AddFile set to 255 is not reset with the mark, so this tick is due but finds
  // nothing to signal.
  EXPECT_EQ(events, (Events{"begin", "reload", "end"})) << "the callback's change asked for a pass, not a signal";
}

TEST_F(ReloadTest, AfterASignalledPassListenersAttachedSinceHearThePoolFirst) {
  Reference<Object> file = Make<Object>();
  // Without a reload function, so that each notification for this path makes the IDE ask about the
  // sheet and shows its place among the listeners.
  AddClient("A", false).AddFile(WStringView(L"/a.txt"), *file);
  Settle();
  File::ResourcePool::Listener later(
      *mPool, [this](File::ResourcePoolNotification, WStringView, WStringView) { events.push_back("later"); });
  mPool->Notify(File::kLocated, WStringView(L"/a.txt"), WStringView(L"/a.txt"));
  EXPECT_EQ(events, (Events{"asked", "later"})) << "the IDE listened first";
  // The notification above marked the Global without making a tick due. The request does that, and
  // the mark takes the pass as far as the signal, after which it adds the IDE's listener to the
  // pool again.
  mGlobal->RequestReload();
  Tick();
  events.clear();
  mPool->Notify(File::kLocated, WStringView(L"/a.txt"), WStringView(L"/a.txt"));
  EXPECT_EQ(events, (Events{"later", "asked"})) << "the pass moved the IDE's listener to the end";
}

TEST_F(ReloadTest, AReloadFunctionThatLetsGoOfTheLastClientEndsTheIDEAfterThePass) {
  Reference<Object> file = Make<Object>();
  AddClient("A", false).AddFile(WStringView(L"/a.txt"), *file);
  mClients.back()->SetOnReload([this] {
    events.push_back("A");
    // Releases the last client while its own function is running; the pass holds a reference to
    // the client, and the tick one to the Global, until they are done.
    mClients.clear();
  });
  Settle();
  SendOnReload(File::kLocated, L"/a.txt");
  mGlobal->RequestReload();
  // With the listener detached, the pass reaches its signal with nobody to write it down, hence no
  // "signal" below.
  mSignal.reset();
  Tick();
  // "end" is still written: the bracket closes before the tick lets go of the Global.
  EXPECT_EQ(events, (Events{"begin", "reload", "A", "end"}));
  EXPECT_FALSE(Global::IsEnabled());
}

/// What a change of a client does: whether the next tick's pass signals.
TEST_F(ReloadTest, OnlyChangesOfTheGroupOrOfTheSetOfPathsMark) {
  Reference<Object> first = Make<Object>();
  Reference<Object> second = Make<Object>();
  Client& client = AddClient("A");
  client.AddFile(WStringView(L"/a.txt"), *first);
  Settle();
  // The cases run in order and build on each other: /b.txt is added, given a new object and then
  // removed, /a.txt is still there to be cleared, and the client released is the one the case
  // before created, so "A" keeps the IDE on.
  const struct {
    const char* what;
    std::function<void()> change;
    bool marks;
  } cases[] = {
      {"a new path", [&] { client.AddFile(WStringView(L"/b.txt"), *first); }, true},
      {"a known path added again", [&] { client.AddFile(WStringView(L"/b.txt"), *second); }, false},
      {"an absent path removed", [&] { client.RemoveFile(WStringView(L"/missing.txt")); }, false},
      {"a present path removed", [&] { client.RemoveFile(WStringView(L"/b.txt")); }, true},
      {"a reload function alone", [&] { client.SetOnReload([] {}); }, false},
      {"the group", [&] { client.SetGroup(WStringView(L"B")); }, true},
      {"the files cleared", [&] { client.ClearFiles(); }, true},
      {"a new client", [&] { AddClient("B"); }, true},
      {"a client released", [&] { mClients.pop_back(); }, true},
      {"nothing", [] {}, false},
  };
  for (const auto& test : cases) {
    test.change();
    EXPECT_EQ(NextPassSignals(), test.marks) << test.what;
    // Brings the counter back to 0 with no mark left, so one case cannot make the next one signal.
    Settle();
  }
}

// Uses no fixture, so it sees the access in place by default; ReloadTest puts back what it
// replaced, which keeps the result independent of test order.
TEST(ReloadNoGUI, WithoutTheGUILibraryThereIsNoDesktopAndNoSheet) {
  GUIAccess& gui = GUIAccess::Get();
  EXPECT_FALSE(gui.HasDesktop());
  EXPECT_FALSE(gui.IsStyleSheet(Vantor::Detail::gNullObject));
}

}  // namespace
}  // namespace Vantor::IDE
