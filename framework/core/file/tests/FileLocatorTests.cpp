/*
 * Checks how the standard locator, search paths and the resource locator turn a name into an open
 * stream, a path and a time. Most tests make files with known content and times, call OnOpen on a
 * locator directly through OpenWith and compare everything it gave back. The last test attaches
 * all three kinds to one FileSystem and opens the same name again as files appear, which shows the
 * order of precedence. Names with ".." and absolute names get tests of their own, because a search
 * path builds its candidates from parts of the name.
 */
#include "framework/core/file/FileLocator.h"

#include "framework/core/Constants.h"
#include "framework/core/file/ResourceLocator.h"
#include "framework/core/resources/Item.h"
#include "framework/system/Files.h"

#include "framework/core/file/tests/DiskTest.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <string>

namespace Vantor::File {
namespace {

/// The file locator reports file times in nanoseconds.
constexpr std::uint64_t kNanoseconds = 1000000000;

/// An embedded file for the resolution order; its name is unique to this test program.
unsigned char gEmbeddedText[] = "embedded sheet";
// The size leaves out the terminating zero, so a reader gets the 14 bytes of "embedded sheet" and
// nothing after them.
Resources::Item gEmbedded(Key32("order-sheet.txt"), gEmbeddedText, sizeof gEmbeddedText - 1, 0, 0);

// All that one OnOpen call gives back, so that a test can also check what a failed call left
// unchanged.
struct Opened {
  bool found = false;
  std::wstring path;
  std::uint64_t time = 0;
  std::string content;
};

// The name is copied into path first, because a locator that finds the file may replace the path
// with the one it opened. The content is read in full, sized by what the stream says remains.
Opened OpenWith(const FileSystem::Locator& locator, WStringView name) {
  Opened opened;
  WString path(name);
  InStream stream;
  opened.found = locator.OnOpen(path, stream, opened.time);
  opened.path.assign(path.GetData(), path.GetSize());
  opened.content.resize(static_cast<std::size_t>(stream.remaining));
  stream.Read(opened.content.data(), static_cast<unsigned int>(opened.content.size()));
  return opened;
}

class FileLocatorTest : public Testing::DiskTest {
 protected:
  /// Writes a file with content and a known modification time.
  void Make(const std::string& name, const std::string& content, std::uint64_t time = 1500000000) {
    // Writing a file does not make its parent folders, so they have to exist first.
    std::filesystem::create_directories(std::filesystem::path(Native(name)).parent_path());
    WriteNative(Native(name), content);
    // The time is set last, since writing the file would replace it. A failed assertion leaves
    // only this helper; the calling test goes on.
    ASSERT_TRUE(System::SetFileTime(Path(name), time));
  }

  Reference<FileSystem::Locator> mStandard = CreateStandardLocator();
};

TEST_F(FileLocatorTest, TheStandardLocatorOpensAPlainPathWithItsTime) {
  Make("kick.wav", "kick", 1234567890);
  const Opened opened = OpenWith(*mStandard, Path("kick.wav"));
  EXPECT_TRUE(opened.found);
  EXPECT_EQ(opened.path, Text(Path("kick.wav")));
  // The time was set in seconds and comes back in nanoseconds: 1234567890 becomes
  // 1234567890000000000.
  EXPECT_EQ(opened.time, 1234567890 * kNanoseconds);
  EXPECT_EQ(opened.content, "kick");
  EXPECT_EQ(mStandard->GetKey(), Key32());
}

TEST_F(FileLocatorTest, TheStandardLocatorLeavesMissingFilesAndFolders) {
  std::filesystem::create_directories(Native("folder"));
  // "folder" exists on disk but is no file, so it has to fail just as the missing name does, with
  // the path as it was and the time still 0.
  for (const char* name : {"missing.wav", "folder", "folder/"}) {
    const Opened opened = OpenWith(*mStandard, Path(name));
    EXPECT_FALSE(opened.found) << name;
    EXPECT_EQ(opened.path, Text(Path(name))) << name;
    EXPECT_EQ(opened.time, 0u) << name;
  }
}

TEST_F(FileLocatorTest, ASearchPathTriesEverLongerTailsOfTheName) {
  Make("lib/b.wav", "short tail", 100);
  Make("lib/a/b.wav", "long tail", 200);
  Reference<FileSystem::Locator> search = CreateSearchPath(Path("lib/"), Key32("content"));

  // The candidates for "a/b.wav" are lib/b.wav and then lib/a/b.wav. Both exist here, and the
  // shorter tail wins.
  Opened opened = OpenWith(*search, WStringView(L"a/b.wav"));
  EXPECT_TRUE(opened.found);
  EXPECT_EQ(opened.path, Text(Path("lib/b.wav")));
  EXPECT_EQ(opened.content, "short tail");
  EXPECT_EQ(opened.time, 100 * kNanoseconds);

  std::filesystem::remove(Native("lib/b.wav"));
  opened = OpenWith(*search, WStringView(L"a/b.wav"));
  EXPECT_EQ(opened.path, Text(Path("lib/a/b.wav")));
  EXPECT_EQ(opened.content, "long tail");
  EXPECT_EQ(opened.time, 200 * kNanoseconds);
}

TEST_F(FileLocatorTest, ASearchPathFindsAMovedFileByTheLastPartsOfItsOldPath) {
  Make("lib/Kits/kick.wav", "kick");
  Make("lib/plain.wav", "plain");
  Reference<FileSystem::Locator> search = CreateSearchPath(Path("lib/"), Key32());
  // For "/old/disk/Kits/kick.wav" the tail "kick.wav" finds nothing directly in lib, and the next
  // one, "Kits/kick.wav", does. A null found means that no tail matches a file; the path must then
  // come back exactly as it was given.
  const struct {
    const wchar_t* name;
    const char* found;
  } cases[] = {
      {L"/old/disk/Kits/kick.wav", "lib/Kits/kick.wav"},
      {L"Kits/kick.wav", "lib/Kits/kick.wav"},
      {L"plain.wav", "lib/plain.wav"},
      {L"/old/disk/plain.wav", "lib/plain.wav"},
      {L"/old/disk/snare.wav", nullptr},
      {L"Kits/", nullptr},
      {L"Kits", nullptr},
  };
  for (const auto& test : cases) {
    const Opened opened = OpenWith(*search, WStringView(test.name));
    EXPECT_EQ(opened.found, test.found != nullptr) << Text(WStringView(test.name));
    EXPECT_EQ(opened.path, test.found ? Text(Path(test.found)) : std::wstring(test.name));
  }
}

TEST_F(FileLocatorTest, NamesThatClimbOutAreRefusedByEveryLocatorKind) {
  // Each name reaches a file outside the search path's folder or a detour
  // through "..". Search paths used to append tails to their folder as they
  // were, so "../secret.wav" opened the file beside the folder.
  Make("secret.wav", "secret");
  // From lib/sub/ this is the file that "../secret.wav" reaches. The sheet below and the embedded
  // one both match the last part of "lib/../order-sheet.txt", so that name can fail only because
  // of its "..", not because nothing fits.
  Make("lib/secret.wav", "inside");
  Make("lib/sub/order-sheet.txt", "on disk");
  Reference<FileSystem::Locator> search = CreateSearchPath(Path("lib/sub/"), Key32());
  Reference<FileSystem::Locator> resources = CreateResourceLocator();
  const WString climbing[] = {
      WString(L"../secret.wav"),     WString(L"../../secret.wav"),   WString(L"x/../../secret.wav"), WString(L".."),
      Path("lib/sub/../secret.wav"), Path("lib/../order-sheet.txt"),
  };
  for (const WString& name : climbing) {
    for (const FileSystem::Locator* locator : {mStandard.Get(), search.Get(), resources.Get()}) {
      const Opened opened = OpenWith(*locator, name);
      EXPECT_FALSE(opened.found) << Text(name) << " through " << locator->GetClass().GetName();
      EXPECT_EQ(opened.path, Text(name));
    }
  }
}

TEST_F(FileLocatorTest, ASearchPathNeverOpensAnAbsoluteNameOutsideItsFolder) {
  // Relative to the root, the whole of an absolute name without its first
  // "/" names the file itself: the last candidate used to be taken from the
  // current folder rather than from the search path's.
  Make("outside/x.wav", "outside");
  std::filesystem::create_directories(Native("lib"));
  Reference<FileSystem::Locator> search = CreateSearchPath(Path("lib/"), Key32());
  // The current folder belongs to the whole process, so it is saved here and put back before the
  // result is checked; a failed check then cannot leave later tests in the root folder.
  char previous[PATH_MAX];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir("/"), 0);
  const Opened opened = OpenWith(*search, Path("outside/x.wav"));
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_FALSE(opened.found);
}

TEST_F(FileLocatorTest, AnEmptyFolderGivesTheNullLocator) {
  Reference<FileSystem::Locator> search = CreateSearchPath(WStringView(), Key32("id"));
  // The comparison is by address: the result is the shared null object itself, not a new locator
  // that finds nothing.
  EXPECT_EQ(search.Get(), Vantor::Detail::NullInstance<FileSystem::Locator>::instance);
}

TEST_F(FileLocatorTest, LocatorsTellTheirClassNameAndASearchPathItsIdAndFolder) {
  const WString folder = Path("lib/");
  Reference<FileSystem::Locator> search = CreateSearchPath(folder, Key32("content"));
  Reference<FileSystem::Locator> resources = CreateResourceLocator();
  // The standard locator and a search path share the class record "FileLocator" and differ only in
  // the name they report as a property.
  const struct {
    FileSystem::Locator* locator;
    const wchar_t* name;
    const char* classRecord;
  } cases[] = {
      {mStandard.Get(), L"FileLocator", "FileLocator"},
      {search.Get(), L"SearchPath", "FileLocator"},
      {resources.Get(), L"ResourceLocator", "ResourceLocator"},
  };
  for (const auto& test : cases) {
    // Starts with a value that no locator reports, so a property left unanswered shows up as a
    // failure.
    WStringView name(L"unset");
    test.locator->OnGetProperty2(Address::Of<WStringView>(Key32()), &name);
    EXPECT_EQ(Text(name), std::wstring(test.name));
    EXPECT_STREQ(test.locator->GetClass().GetName(), test.classRecord);
    EXPECT_EQ(test.locator->GetClass().GetKey(), Key32(test.classRecord));
  }
  Key32 id;
  search->OnGetProperty2(Address::Of<Key32>(Key32("id")), &id);
  EXPECT_EQ(id, Key32("content"));
  WStringView value;
  search->OnGetProperty2(Address::Of<WStringView>(Key32("value")), &value);
  EXPECT_EQ(Text(value), Text(folder));
  EXPECT_EQ(resources->GetKey(), Key32("Resources"));
}

TEST_F(FileLocatorTest, TheShellAsksEditedFilesThenPlainPathsThenEmbeddedResources) {
  Reference<FileSystem> fileSystem = FileSystem::Create(true);
  Reference<FileSystem::Locator> resources = CreateResourceLocator();
  Reference<FileSystem::Locator> edited = CreateSearchPath(Path("edited/"), Key32("edited"));
  std::filesystem::create_directories(Native("edited"));
  {
    const FileSystem::Lock lock(*fileSystem);
    // Each one goes to the front, so they are asked in the reverse of these calls: edited, then
    // plain paths, then resources. Swapping the calls changes which file wins.
    resources->Attach(lock, true);
    mStandard->Attach(lock, true);
    edited->Attach(lock, true);
  }
  // Open may rewrite path, so the test sets it back to name before each further call; the time is
  // reset here.
  auto open = [&](WString& path, std::uint64_t& time, Key32& key) {
    const FileSystem::Lock lock(*fileSystem);
    time = 0;
    InStream stream = fileSystem->Open(lock, path, time, key);
    std::string content(static_cast<std::size_t>(stream.remaining), '\0');
    stream.Read(content.data(), static_cast<unsigned int>(content.size()));
    return content;
  };
  const WString name = Path("styles/order-sheet.txt");
  WString path(name);
  std::uint64_t time;
  Key32 key;
  // Neither the plain path nor the edited folder has the file yet, so the request falls through to
  // the embedded one, and path shrinks to the bare name of the resource.
  EXPECT_EQ(open(path, time, key), "embedded sheet");
  EXPECT_EQ(Text(path), L"order-sheet.txt");
  EXPECT_EQ(time, static_cast<std::uint64_t>(kBuildTime));
  EXPECT_EQ(key, Key32("Resources"));

  Make("styles/order-sheet.txt", "plain path", 300);
  path = name;
  EXPECT_EQ(open(path, time, key), "plain path");
  EXPECT_EQ(Text(path), Text(name));
  EXPECT_EQ(time, 300 * kNanoseconds);
  EXPECT_EQ(key, Key32());

  // The edited folder has no "styles" in it; the tail "order-sheet.txt" is enough to put this file
  // ahead of the plain path, which still exists.
  Make("edited/order-sheet.txt", "edited", 400);
  path = name;
  EXPECT_EQ(open(path, time, key), "edited");
  EXPECT_EQ(Text(path), Text(Path("edited/order-sheet.txt")));
  EXPECT_EQ(time, 400 * kNanoseconds);
}

}  // namespace
}  // namespace Vantor::File
