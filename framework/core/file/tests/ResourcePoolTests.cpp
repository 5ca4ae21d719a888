/*
 * Exercises ResourcePool on real files: retrieving, reloading, discarding, relocating and flushing
 * tokens. The fixture attaches a standard locator to its own file system, hands the pool a factory
 * that turns a file's bytes into a Content object, and records the notices its listener receives.
 * Tests set file times explicitly, so that a change does not depend on the clock. An object
 * referenced by the pool alone can be dropped by Refresh or Flush, so tests that need a token to
 * last hold its object.
 */
#include "framework/core/file/ResourcePool.h"

#include "framework/core/file/FileLocator.h"
#include "framework/core/file/Log.h"
#include "framework/system/Files.h"

#include "framework/core/file/tests/DiskTest.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace Vantor::File {
namespace {

/// The file locator reports file times in nanoseconds.
constexpr std::uint64_t kNanoseconds = 1000000000;

/// What the test factory makes: the bytes of the file it was given.
using Content = ObjectOf<std::string>;

using Heard = std::tuple<ResourcePoolNotification, std::wstring, std::wstring>;

struct Logged {
  Debug::LogType type;
  std::string text;
};
std::vector<Logged> gLogged;
// The text is copied out of the view, so an entry can still be compared after the logging call has
// returned. Tests that install this put the discarding output back afterwards.
void Capture(Key32, Debug::LogType type, CStringView text) {
  gLogged.push_back({type, {text.GetData(), text.GetSize()}});
}

class ResourcePoolTest : public Testing::DiskTest {
 protected:
  // The base class is set up first. The locator is attached under the file system's lock, as the
  // other tests do when they attach or detach one.
  void SetUp() override {
    DiskTest::SetUp();
    const FileSystem::Lock lock(*mFileSystem);
    mStandard->Attach(lock, true);
  }

  /// Writes a file with a known modification time.
  void Make(const std::string& name, const std::string& content, std::uint64_t time) {
    // Names may contain folders that do not exist yet, such as "new/c/x.wav", so the parents are
    // created first.
    std::filesystem::create_directories(std::filesystem::path(Native(name)).parent_path());
    WriteNative(Native(name), content);
    // The time is set after the content, because writing the file would replace it. It is given in
    // whole seconds, which the tokens later show multiplied by kNanoseconds.
    ASSERT_TRUE(System::SetFileTime(Path(name), time));
  }

  // The factory notes how it was called and then makes an object in any case. For a missing file
  // the stream's status is false and nothing remains to be read, so the content is empty.
  ResourcePool::Factory Factory() {
    return [this](ResourcePool::Token& token, InStream& stream) -> Reference<Object> {
      ++mMade;
      mFactoryData.assign(token.data.begin(), token.data.end());
      mFactoryStatus = stream.file->Status();
      std::string bytes(static_cast<std::size_t>(stream.remaining), '\0');
      stream.Read(bytes.data(), static_cast<unsigned int>(bytes.size()));
      return new (Vantor::Detail::GetGlobalAllocator()) Content(bytes);
    };
  }

  // The lock covers just the retrieval. The returned reference stays good only as long as the
  // token is in the pool, so it must not be used after a Refresh, Flush or Discard that may remove
  // it.
  ResourcePool::Token& Retrieve(const WString& name, unsigned int type = 1,
                                ArrayViewOfType<const unsigned char> data = {}) {
    const FileSystem::Lock lock(*mFileSystem);
    return mPool->RetrieveToken(lock, Factory(), type, name, data);
  }

  /// A token whose object only the pool holds.
  void Insert(const WString& name, unsigned int type = 1) {
    // The new object is passed on without keeping a reference here, so the pool is its only owner
    // and may drop it at the next Refresh.
    mPool->InsertToken(name, 0, type, *new (Vantor::Detail::GetGlobalAllocator()) Content("inserted"));
  }

  ResourcePool::Token* Query(const WString& name, unsigned int type = 1) {
    const FileSystem::Lock lock(*mFileSystem);
    return mPool->Query(lock, type, name);
  }

  static std::string ContentOf(const ResourcePool::Token& token) {
    return static_cast<const Content&>(*token.object).GetValue();
  }

  // Empties the record while returning it, so each check sees just the notices since the previous
  // one.
  std::vector<Heard> TakeHeard() { return std::exchange(mHeard, {}); }
  // For notices about several tokens whose order the test does not want to depend on.
  static std::vector<Heard> Sorted(std::vector<Heard> heard) {
    std::sort(heard.begin(), heard.end());
    return heard;
  }

  // The order of these members matters: the pool is built on the file system, and the listener on
  // the pool and mHeard, which has to exist before a notice can arrive.
  Reference<FileSystem> mFileSystem = FileSystem::Create(true);
  Reference<FileSystem::Locator> mStandard = CreateStandardLocator();
  Reference<ResourcePool> mPool = ResourcePool::Create(CStringView("Products"), *mFileSystem);
  std::vector<Heard> mHeard;
  ResourcePool::Listener mListener{*mPool,
                                   [this](ResourcePoolNotification what, WStringView first, WStringView second) {
                                     // Both names are turned into strings of their own, so the
                                     // record does not refer to views that belong to the pool.
                                     mHeard.emplace_back(what, Text(first), Text(second));
                                   }};
  int mMade = 0;
  std::vector<unsigned char> mFactoryData;
  bool mFactoryStatus = false;
};

TEST_F(ResourcePoolTest, ARetrievalFindsTheFileAndRecordsWhere) {
  Make("kick.wav", "kick", 1400000000);
  const unsigned char data[] = {9, 8, 7};
  ResourcePool::Token& token = Retrieve(Path("kick.wav"), 3, {data, 3});
  EXPECT_EQ(mMade, 1);
  EXPECT_TRUE(mFactoryStatus);
  EXPECT_EQ(mFactoryData, (std::vector<unsigned char>{9, 8, 7}));
  // The extra data is there for the factory, which saw 9, 8, 7. The token returned afterwards no
  // longer carries it.
  EXPECT_TRUE(token.data.Empty());
  EXPECT_EQ(token.type, 3u);
  EXPECT_FALSE(token.missing);
  EXPECT_EQ(token.locator, mStandard->GetKey());
  EXPECT_EQ(token.time, 1400000000 * kNanoseconds);
  EXPECT_EQ(Text(token.name), Text(Path("kick.wav")));
  EXPECT_EQ(Text(token.path), Text(Path("kick.wav")));
  EXPECT_EQ(ContentOf(token), "kick");
  EXPECT_FALSE(mPool->HasMissingItems());
  EXPECT_EQ(mPool->GetChangeCount(), 1u);
  EXPECT_EQ(std::string(mPool->GetName().GetData(), mPool->GetName().GetSize()), "Products");
}

TEST_F(ResourcePoolTest, TheSameTypeAndNameShareOneTokenAndOneFactoryCall) {
  Make("kick.wav", "kick", 1);
  ResourcePool::Token& first = Retrieve(Path("kick.wav"), 1);
  // Nobody holds the object, yet the token is still there, because no Refresh or Flush has run
  // between the two calls.
  EXPECT_EQ(&Retrieve(Path("kick.wav"), 1), &first);
  EXPECT_EQ(mMade, 1);
  EXPECT_NE(&Retrieve(Path("kick.wav"), 2), &first);
  // The hash of the name is case-sensitive.
  EXPECT_NE(&Retrieve(Path("KICK.wav"), 1), &first);
  // One call for each different pair of type and name: "kick.wav" as 1, "kick.wav" as 2, and
  // "KICK.wav" as 1. Repeating the first pair made nothing.
  EXPECT_EQ(mMade, 3);
  EXPECT_EQ(mPool->GetNumItems(), 3u);
  EXPECT_EQ(Query(Path("kick.wav"), 2)->type, 2u);
  EXPECT_EQ(Query(Path("snare.wav"), 1), nullptr);
}

TEST_F(ResourcePoolTest, AMissingFileMakesAMissingTokenWithAnObjectAllTheSame) {
  ResourcePool::Token& token = Retrieve(Path("absent.wav"));
  EXPECT_EQ(mMade, 1);
  EXPECT_FALSE(mFactoryStatus);
  EXPECT_EQ(ContentOf(token), "");
  EXPECT_TRUE(token.missing);
  EXPECT_EQ(token.time, 0u);
  // No locator found the file, so the key is empty, the time is 0 and the path falls back to the
  // name that was asked for.
  EXPECT_EQ(token.locator, Key32());
  EXPECT_EQ(Text(token.path), Text(token.name));
  EXPECT_TRUE(mPool->HasMissingItems());
}

TEST_F(ResourcePoolTest, RefreshSaysChangedOnceForEachChange) {
  mPool->Refresh();
  // A new pool reports one change at its first Refresh. Other tests therefore call Refresh and
  // throw the notices away before they begin to check.
  EXPECT_EQ(TakeHeard(), std::vector<Heard>{Heard(kChanged, L"", L"")});
  mPool->Refresh();
  EXPECT_TRUE(TakeHeard().empty());
  Make("kick.wav", "kick", 1);
  // Holding the object keeps Refresh from dropping the token, so the pool still contains it when
  // the change is reported.
  const Reference<Object> held = Retrieve(Path("kick.wav")).object;
  mPool->Refresh();
  EXPECT_EQ(TakeHeard(), std::vector<Heard>{Heard(kChanged, L"", L"")});
}

TEST_F(ResourcePoolTest, RefreshExaminesAtMostEightTokens) {
  for (int i = 0; i < 20; ++i) Insert(Path("sample" + std::to_string(i) + ".wav"));
  // Twenty unheld tokens go in steps of eight: 12 left, then 4, then none. Refresh returns true in
  // the rounds that drop something and false once the pool is empty.
  const unsigned int expected[] = {12, 4, 0};
  for (unsigned int left : expected) {
    EXPECT_TRUE(mPool->Refresh());
    EXPECT_EQ(mPool->GetNumItems(), left);
  }
  EXPECT_FALSE(mPool->Refresh());
}

TEST_F(ResourcePoolTest, AnObjectHeldOutsideKeepsItsTokenUntilReleased) {
  Make("kick.wav", "kick", 1);
  Reference<Object> held = Retrieve(Path("kick.wav")).object;
  for (int i = 0; i < 3; ++i) Insert(Path("other" + std::to_string(i) + ".wav"));
  // Four tokens fit into one round of eight, so repeating the call shows that the held one
  // survives being examined again and again.
  for (int i = 0; i < 5; ++i) mPool->Refresh();
  EXPECT_EQ(mPool->GetNumItems(), 1u);
  const FileSystem::Lock lock(*mFileSystem);
  // Flush has nothing to drop while the object is held and returns false. The count of 2 below is
  // this reference plus the token's own. After the release the same call returns true and empties
  // the pool.
  EXPECT_FALSE(mPool->Flush(lock));
  EXPECT_EQ(held->GetRetainCount(), 2u);
  held = nullptr;
  EXPECT_TRUE(mPool->Flush(lock));
  EXPECT_EQ(mPool->GetNumItems(), 0u);
}

TEST_F(ResourcePoolTest, ReloadFollowsAFileThatChangesGoesAndComesBack) {
  Make("kick.wav", "first", 1000);
  // Being held is what makes the pool send kLocated when the file changes. A token nobody else
  // uses is treated differently by Reload.
  Reference<Object> held = Retrieve(Path("kick.wav")).object;
  mPool->Refresh();
  TakeHeard();

  // Changed on disk: the token goes and its users hear where to load it again.
  gLogged.clear();
  log.SetOutput(&Capture);
  Make("kick.wav", "second", 2000);
  mPool->Reload();
  log.SetOutput(&Debug::Namespace::Discard);
  const std::wstring name = Text(Path("kick.wav"));
  // The old and the new name are equal, as the file changed in place. The token is gone at once,
  // although its object is still held, so the next retrieval reads the file again.
  EXPECT_EQ(TakeHeard(), std::vector<Heard>{Heard(kLocated, name, name)});
  EXPECT_EQ(mPool->GetNumItems(), 0u);
  ASSERT_EQ(gLogged.size(), 1u);
  EXPECT_EQ(gLogged[0].text, "reloading kick.wav");
  EXPECT_EQ(gLogged[0].type, Debug::kLogTrace);
  // Reload sends the notice about the single token. The general kChanged follows at the next
  // Refresh.
  mPool->Refresh();
  EXPECT_EQ(TakeHeard(), std::vector<Heard>{Heard(kChanged, L"", L"")});
  held = Retrieve(Path("kick.wav")).object;
  EXPECT_EQ(static_cast<Content&>(*held).GetValue(), "second");

  // Deleted: nothing to reload, the token stays.
  std::filesystem::remove(Native("kick.wav"));
  mPool->Reload();
  EXPECT_TRUE(TakeHeard().empty());
  ASSERT_NE(Query(Path("kick.wav")), nullptr);
  EXPECT_EQ(Query(Path("kick.wav"))->time, 2000 * kNanoseconds);

  // Asked for while it is gone, then back: the missing token is reloaded.
  held = nullptr;
  {
    // Releasing the object does not remove the token. Without this flush the next retrieval would
    // find the old token with its time of 2000 instead of making a missing one.
    const FileSystem::Lock lock(*mFileSystem);
    mPool->Flush(lock);
  }
  held = Retrieve(Path("kick.wav")).object;
  EXPECT_TRUE(mPool->HasMissingItems());
  mPool->Reload();
  EXPECT_TRUE(TakeHeard().empty());
  Make("kick.wav", "third", 3000);
  mPool->Reload();
  EXPECT_EQ(TakeHeard(), std::vector<Heard>{Heard(kLocated, name, name)});
  // Reload removed the missing token when it reported the file, so the missing count falls before
  // anyone retrieves the file again.
  EXPECT_FALSE(mPool->HasMissingItems());
  EXPECT_EQ(Retrieve(Path("kick.wav")).time, 3000 * kNanoseconds);
}

// File times counted whole seconds: a save within the second of the last
// write left the time as it was, and the pool never reloaded it.
TEST_F(ResourcePoolTest, ReloadSeesAChangeWithinTheSecondOfTheLastWrite) {
  // Rewrites the file and sets its access and modification times to second 1000 plus the given
  // nanoseconds. The two calls differ by half a second, 1000.1 against 1000.6, so whole seconds
  // would be equal.
  const auto at = [this](const std::string& content, long nanoseconds) {
    WriteNative(Native("look.txt"), content);
    const timespec times[2] = {{1000, nanoseconds}, {1000, nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, Native("look.txt").c_str(), times, 0), 0);
  };
  at("first", 100000000);
  Reference<Object> held = Retrieve(Path("look.txt")).object;
  mPool->Refresh();
  TakeHeard();
  at("second", 600000000);
  mPool->Reload();
  const std::wstring name = Text(Path("look.txt"));
  EXPECT_EQ(TakeHeard(), std::vector<Heard>{Heard(kLocated, name, name)});
  held = Retrieve(Path("look.txt")).object;
  EXPECT_EQ(static_cast<Content&>(*held).GetValue(), "second");
}

TEST_F(ResourcePoolTest, AChangedFileOnlyThePoolUsesIsLeftForTheFlush) {
  Make("kick.wav", "first", 1000);
  // The result is not kept, so only the pool refers to the object and no user needs to be told of
  // a change.
  Retrieve(Path("kick.wav"));
  const unsigned int changes = mPool->GetChangeCount();
  Make("kick.wav", "second", 2000);
  mPool->Reload();
  EXPECT_TRUE(TakeHeard().empty());
  ASSERT_NE(Query(Path("kick.wav")), nullptr);
  // The token takes over the new file time although it stays in the pool. That is why the second
  // Reload finds no difference and the change count goes up once, not twice.
  EXPECT_EQ(Query(Path("kick.wav"))->time, 2000 * kNanoseconds);
  EXPECT_EQ(mPool->GetChangeCount(), changes + 1);
  mPool->Reload();
  EXPECT_EQ(mPool->GetChangeCount(), changes + 1);
}

TEST_F(ResourcePoolTest, ReloadSearchesTheOldFolderAfterTheRegularLocators) {
  // Found through a search path that is gone by the time of the reload: the
  // token's old folder still finds the file.
  Make("pack/kick.wav", "first", 1000);
  Reference<FileSystem::Locator> pack = CreateSearchPath(Path("pack/"), Key32());
  {
    const FileSystem::Lock lock(*mFileSystem);
    pack->Attach(lock, false);
  }
  // The bare name is what listeners know the resource by, while the token's path records the
  // folder in which it was found.
  const Reference<Object> held = Retrieve(WString(L"kick.wav")).object;
  EXPECT_EQ(Text(Query(WString(L"kick.wav"))->path), Text(Path("pack/kick.wav")));
  {
    const FileSystem::Lock lock(*mFileSystem);
    pack->Detach(lock);
  }
  Make("pack/kick.wav", "second", 2000);
  mPool->Reload();
  // The notice repeats the bare name instead of the full path, even though the file was found
  // through the old folder.
  EXPECT_EQ(TakeHeard(), std::vector<Heard>{Heard(kLocated, L"kick.wav", L"kick.wav")});
  // Just the standard locator is left, so searching the old folder did not leave another locator
  // attached.
  EXPECT_EQ(mFileSystem->GetList().GetCount(), 1u);
}

TEST_F(ResourcePoolTest, DiscardTellsTheListenersAndDropsTheToken) {
  Retrieve(Path("absent.wav"));
  const unsigned int changes = mPool->GetChangeCount();
  mPool->Discard(1, Path("absent.wav"));
  EXPECT_EQ(TakeHeard(), std::vector<Heard>{Heard(kDiscarded, Text(Path("absent.wav")), L"")});
  EXPECT_EQ(mPool->GetNumItems(), 0u);
  EXPECT_FALSE(mPool->HasMissingItems());
  EXPECT_EQ(mPool->GetChangeCount(), changes + 1);
  // The token is already gone, so a second discard sends no notice and leaves the change count as
  // it is.
  mPool->Discard(1, Path("absent.wav"));
  EXPECT_TRUE(TakeHeard().empty());
  EXPECT_EQ(mPool->GetChangeCount(), changes + 1);
}

TEST_F(ResourcePoolTest, DiscardFolderDropsTheMissingTokensUnderItIgnoringCase) {
  Make("Samples/found.wav", "found", 1);
  const Reference<Object> held = Retrieve(Path("Samples/found.wav")).object;
  Retrieve(Path("Samples/a.wav"));
  Retrieve(Path("SAMPLES/Kits/b.wav"));
  Retrieve(Path("Other/c.wav"));
  // "samples/" matches both "Samples/" and "SAMPLES/Kits/", subfolders included.
  // "Samples/found.wav" lies there too but is not missing, so it stays, as does the missing file
  // under "Other/".
  mPool->DiscardFolder(Path("samples/"));
  EXPECT_EQ(Sorted(TakeHeard()), Sorted({Heard(kDiscarded, Text(Path("Samples/a.wav")), L""),
                                         Heard(kDiscarded, Text(Path("SAMPLES/Kits/b.wav")), L"")}));
  EXPECT_EQ(mPool->GetNumItems(), 2u);
  EXPECT_NE(Query(Path("Samples/found.wav")), nullptr);
  EXPECT_TRUE(mPool->HasMissingItems());

  // An empty folder name matches every name, so the remaining missing token goes and the found one
  // stays.
  mPool->DiscardFolder(WStringView());
  EXPECT_EQ(TakeHeard(), std::vector<Heard>{Heard(kDiscarded, Text(Path("Other/c.wav")), L"")});
  EXPECT_FALSE(mPool->HasMissingItems());
  EXPECT_EQ(mPool->GetNumItems(), 1u);
}

TEST_F(ResourcePoolTest, DiscardAllDropsOnlyTheMissingTokens) {
  Make("found.wav", "found", 1);
  const Reference<Object> held = Retrieve(Path("found.wav")).object;
  unsigned int changes = mPool->GetChangeCount();
  mPool->DiscardAll();
  EXPECT_TRUE(TakeHeard().empty());
  // The change count rises even when nothing was missing and no listener was told.
  EXPECT_EQ(mPool->GetChangeCount(), ++changes);

  Retrieve(Path("a.wav"));
  Retrieve(Path("b.wav"));
  mPool->DiscardAll();
  EXPECT_EQ(Sorted(TakeHeard()),
            Sorted({Heard(kDiscarded, Text(Path("a.wav")), L""), Heard(kDiscarded, Text(Path("b.wav")), L"")}));
  EXPECT_EQ(mPool->GetNumItems(), 1u);
  EXPECT_FALSE(mPool->HasMissingItems());
}

TEST_F(ResourcePoolTest, AListenerMayDiscardWhatIsBeingDiscarded) {
  Retrieve(Path("a.wav"));
  Retrieve(Path("b.wav"));
  Retrieve(Path("c.wav"));
  // At the first notice the listener discards every token itself.
  bool done = false;
  ResourcePool::Listener eager(*mPool, [&](ResourcePoolNotification what, WStringView, WStringView) {
    // The flag is set before the loop below runs, so the notices caused by these nested discards
    // return here at once and do not recurse. Other kinds of notice leave the flag untouched, as
    // the first condition already ends the test.
    if (what != kDiscarded || std::exchange(done, true)) return;
    // Includes the token whose notice is being handled, so the pool has to cope with tokens
    // vanishing while DiscardAll is still working through them.
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) mPool->Discard(1, Path(name));
  });
  mPool->DiscardAll();
  EXPECT_EQ(mPool->GetNumItems(), 0u);
  EXPECT_FALSE(mPool->HasMissingItems());
}

TEST_F(ResourcePoolTest, LocateFindsTheOtherMissingFilesOfTheOldFolderInTheNewOne) {
  // Three missing names lie under the old folder and have a counterpart in the new one, one of
  // them with the folder in capitals. "gone.wav" has no counterpart, and "elsewhere/w.wav" is
  // outside the old folder, although "new/w.wav" exists, so neither may be reported.
  Retrieve(Path("old/c/x.wav"));
  Retrieve(Path("old/c/y.wav"));
  Retrieve(Path("OLD/c/z.wav"));
  Retrieve(Path("old/c/gone.wav"));
  Retrieve(Path("elsewhere/w.wav"));
  for (const char* name : {"new/c/x.wav", "new/c/y.wav", "new/c/z.wav", "new/w.wav"}) Make(name, "moved", 1);
  const unsigned int changes = mPool->GetChangeCount();
  mPool->Locate(1, Path("old/c/x.wav"), Path("new/c/x.wav"));
  const std::vector<Heard> heard = TakeHeard();
  ASSERT_FALSE(heard.empty());
  // The file the caller named is reported first. The order of the others is left open, so they are
  // sorted before the comparison.
  EXPECT_EQ(heard[0], Heard(kLocated, Text(Path("old/c/x.wav")), Text(Path("new/c/x.wav"))));
  // The folders are "old/" and "new/", what is left once the common "c/x.wav" is taken off.
  // The folder's pass used to tell of x.wav a second time, so its sample loaded twice.
  EXPECT_EQ(Sorted({heard.begin() + 1, heard.end()}),
            Sorted({Heard(kLocated, Text(Path("old/c/y.wav")), Text(Path("new/c/y.wav"))),
                    Heard(kLocated, Text(Path("OLD/c/z.wav")), Text(Path("new/c/z.wav")))}));
  EXPECT_EQ(mPool->GetChangeCount(), changes + 4);
  // Locating tells the listeners where the files are and does nothing to the tokens: all five are
  // still there and x.wav is still missing. Users are expected to retrieve the new names
  // themselves.
  EXPECT_EQ(mPool->GetNumItems(), 5u);
  EXPECT_TRUE(Query(Path("old/c/x.wav"))->missing);
}

TEST_F(ResourcePoolTest, LocatingATokenThatIsNotMissingStillRelocatesTheOthers) {
  Make("old/found.wav", "found", 1);
  const Reference<Object> held = Retrieve(Path("old/found.wav")).object;
  Retrieve(Path("old/lost.wav"));
  Make("new/found.wav", "found", 1);
  Make("new/lost.wav", "lost", 1);
  // The two paths still yield the folders "old/" and "new/" once the common "found.wav" is taken
  // off. The found token itself gets no notice, since it is not missing.
  mPool->Locate(1, Path("old/found.wav"), Path("new/found.wav"));
  EXPECT_EQ(TakeHeard(), std::vector<Heard>{Heard(kLocated, Text(Path("old/lost.wav")), Text(Path("new/lost.wav")))});
}

TEST_F(ResourcePoolTest, LocateFolderNeverLeadsANameOutOfTheNewFolder) {
  // The rest of the name after the old folder comes from a preset; it used
  // to be appended to the new folder as it was, so "../secret.wav" pointed
  // the listeners at the file beside it.
  Make("secret.wav", "secret", 1);
  Make("new/inside.wav", "inside", 1);
  Retrieve(Path("old/../secret.wav"));
  Retrieve(Path("old/inside.wav"));
  // The folder "old" does not exist on disk, so the name cannot be resolved through it and the
  // token is missing, as the test needs. "new/../secret.wav" would resolve, since "new" exists.
  ASSERT_TRUE(Query(Path("old/../secret.wav"))->missing);
  mPool->LocateFolder(Path("old/"), Path("new/"));
  EXPECT_EQ(TakeHeard(),
            std::vector<Heard>{Heard(kLocated, Text(Path("old/inside.wav")), Text(Path("new/inside.wav")))});
}

TEST_F(ResourcePoolTest, InsertTokenPutsAReadyObjectInWithoutAnyNotice) {
  Content* ready = new (Vantor::Detail::GetGlobalAllocator()) Content("ready");
  // Without this reference the pool would be the only owner of the object.
  const Reference<Object> held(ready);
  ResourcePool::Token& token = mPool->InsertToken(Path("default.wav"), 77, 4, *ready);
  EXPECT_EQ(mMade, 0);
  EXPECT_EQ(token.object.Get(), ready);
  EXPECT_EQ(token.time, 77u);
  EXPECT_FALSE(token.missing);
  EXPECT_EQ(mPool->GetChangeCount(), 0u);
  // Retrieving the same type and name returns the inserted token and does not call the factory,
  // even though no such file exists.
  EXPECT_EQ(&Retrieve(Path("default.wav"), 4), &token);
  EXPECT_EQ(mMade, 0);
  EXPECT_TRUE(TakeHeard().empty());
}

TEST_F(ResourcePoolTest, TheMissingCountFollowsTheMissingTokensThroughClearAndInsert) {
  // Clear and InsertToken used to leave the count as it was, so the pool
  // went on claiming missing resources it no longer had.
  Retrieve(Path("a.wav"), 1);
  Retrieve(Path("b.wav"), 2);
  // Held to the end of the test, while Query and Retrieve take the same lock again inside. The
  // lock must therefore allow the same thread to enter it more than once.
  const FileSystem::Lock lock(*mFileSystem);
  mPool->Clear(lock, 1);
  EXPECT_EQ(mPool->GetNumItems(), 1u);
  EXPECT_EQ(Query(Path("b.wav"), 2)->type, 2u);
  EXPECT_TRUE(mPool->HasMissingItems());
  mPool->Clear(lock, 2);
  EXPECT_FALSE(mPool->HasMissingItems());

  Retrieve(Path("c.wav"), 3);
  EXPECT_TRUE(mPool->HasMissingItems());
  Content* ready = new (Vantor::Detail::GetGlobalAllocator()) Content("ready");
  const Reference<Object> held(ready);
  // Type and name match the missing token, so the ready object takes its place and the missing
  // count has to go down with it.
  mPool->InsertToken(Path("c.wav"), 1, 3, *ready);
  EXPECT_FALSE(mPool->HasMissingItems());
  EXPECT_FALSE(Query(Path("c.wav"), 3)->missing);
  EXPECT_TRUE(TakeHeard().empty());
}

TEST_F(ResourcePoolTest, ClearReleasesTheObjectsOfOneType) {
  Make("kick.wav", "kick", 1);
  const Reference<Object> kick = Retrieve(Path("kick.wav"), 5).object;
  const Reference<Object> other = Retrieve(Path("kick.wav"), 6).object;
  const unsigned int changes = mPool->GetChangeCount();
  {
    const FileSystem::Lock lock(*mFileSystem);
    mPool->Clear(lock, 5);
  }
  // Only the local reference is left, as the token of type 5 has let go. The object of type 6
  // keeps two references, although it was made from the same file name.
  EXPECT_EQ(kick->GetRetainCount(), 1u);
  EXPECT_EQ(other->GetRetainCount(), 2u);
  EXPECT_EQ(mPool->GetChangeCount(), changes);
}

TEST_F(ResourcePoolTest, EnumerateVisitsTheTokensInAddressOrder) {
  for (const char* name : {"c.wav", "a.wav", "b.wav"})
    for (unsigned int type : {2u, 1u}) Insert(Path(name), type);
  std::vector<std::uint64_t> addresses;
  const FileSystem::Lock lock(*mFileSystem);
  mPool->Enumerate(lock, [&](ResourcePool::Token& token) {
    // The address is rebuilt from the type and the hash of the name, the pair that identifies a
    // token. The tokens were inserted in neither name nor type order, so a sorted list cannot
    // simply be the insertion order.
    addresses.push_back(Address(token.type, Key32(token.name.GetView())).GetValue());
  });
  EXPECT_EQ(addresses.size(), 6u);
  EXPECT_TRUE(std::is_sorted(addresses.begin(), addresses.end()));
}

/// An object whose end calls back into its pool.
class Reentrant final : public Object {
 public:
  explicit Reentrant(ResourcePool& pool) noexcept : mPool(pool) {}
  // Runs while the pool is removing the object's token, so this Refresh enters the pool in the
  // middle of its own flush.
  ~Reentrant() override { mPool.Refresh(); }

 private:
  ResourcePool& mPool;
};

TEST_F(ResourcePoolTest, AFlushEnteredAgainFromADestructorCarriesOn) {
  // No reference is kept, so the flush destroys the object and thereby triggers the nested call.
  // The nested call is logged, and the outer flush must still go on to remove "plain.wav".
  mPool->InsertToken(Path("reentrant.wav"), 0, 1, *new (Vantor::Detail::GetGlobalAllocator()) Reentrant(*mPool));
  Insert(Path("plain.wav"));
  gLogged.clear();
  log.SetOutput(&Capture);
  {
    const FileSystem::Lock lock(*mFileSystem);
    EXPECT_TRUE(mPool->Flush(lock));
  }
  log.SetOutput(&Debug::Namespace::Discard);
  EXPECT_EQ(mPool->GetNumItems(), 0u);
  ASSERT_FALSE(gLogged.empty());
  EXPECT_EQ(gLogged[0].text, "! Recursive Flush !");
}

TEST_F(ResourcePoolTest, DestroyingThePoolFreesWhatOnlyItHeld) {
  Make("kick.wav", "kick", 1);
  const Reference<Object> held = Retrieve(Path("kick.wav")).object;
  Retrieve(Path("absent.wav"));
  // One reference belongs to the fixture and one to the pool. The latter has to be gone after the
  // pool is destroyed, or the file system would never be freed.
  EXPECT_EQ(mFileSystem->GetRetainCount(), 2u);
  mPool = nullptr;
  EXPECT_EQ(held->GetRetainCount(), 1u);
  EXPECT_EQ(mFileSystem->GetRetainCount(), 1u);
}

}  // namespace
}  // namespace Vantor::File
