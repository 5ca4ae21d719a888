/*
 * Lists real folders through Directory and compares names and folder flags with entries made
 * mostly through std::filesystem and the disk fixture. Most tests drain a listing with GetNext
 * into a map, so the order of entries plays no part. A folder that cannot be listed must yield the
 * shared null listing, which can be used like any other.
 */
#include "framework/system/Directory.h"

#include "framework/system/File.h"
#include "framework/system/tests/DiskFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace Vantor::System {
namespace {

namespace fs = std::filesystem;

using DirectoryListing = DiskTest;

std::wstring Text(const WString& text) { return std::wstring(text.GetData(), text.GetSize()); }

/// Every entry of a listing by name, with its folder flag.
std::map<std::wstring, bool> ListAll(Directory& listing) {
  // Forgets the order but not repetition: emplace reports a name that is already there, and the
  // check fails.
  std::map<std::wstring, bool> entries;
  bool isFolder = false;
  WString name;
  while (listing.GetNext(isFolder, name)) EXPECT_TRUE(entries.emplace(Text(name), isFolder).second) << Text(name);
  return entries;
}

TEST_F(DirectoryListing, MarksFoldersButNeverLinksAndSkipsHiddenEntriesUnlessAsked) {
  WriteNative(Native("kick.wav"), "x");
  fs::create_directory(Native("kits"));
  fs::create_directory(Native(".cache"));
  WriteNative(Native(".hidden"), "x");
  // One link leads to a folder and the other to nothing, and both must carry a false flag. A
  // caller that descends by the flag therefore never follows a link into a loop.
  fs::create_directory_symlink(Native("kits"), Native("link"));
  fs::create_symlink(Native("nowhere"), Native("dangling"));
  const std::map<std::wstring, bool> visible = {
      {L"kick.wav", false}, {L"kits", true}, {L"link", false}, {L"dangling", false}};
  std::map<std::wstring, bool> all = visible;
  all.emplace(L".cache", true);
  all.emplace(L".hidden", false);

  // A closing slash on the folder must make no difference.
  for (const WString& folder : {Wide(mFolder), Wide(mFolder + "/")}) {
    EXPECT_EQ(ListAll(*Directory::Create(folder, false)), visible);
    EXPECT_EQ(ListAll(*Directory::Create(folder, true)), all);
  }
}

TEST_F(DirectoryListing, IsASnapshotOfTheMomentItWasCreated) {
  WriteNative(Native("before.wav"), "x");
  Reference<Directory> listing = Directory::Create(Wide(mFolder), false);
  WriteNative(Native("after.wav"), "x");
  fs::remove(Native("before.wav"));
  EXPECT_EQ(ListAll(*listing), (std::map<std::wstring, bool>{{L"before.wav", false}}));
}

TEST_F(DirectoryListing, NamesAreDecodedFromUTF8AndEncodedBack) {
  const WString name = Path("kick\u00e9\u266b.wav");
  ASSERT_TRUE(File::CreateWrite(name, false)->Status());
  EXPECT_TRUE(fs::exists(Native("kick\xc3\xa9\xe2\x99\xab.wav")));
  EXPECT_EQ(ListAll(*Directory::Create(Wide(mFolder), false)),
            (std::map<std::wstring, bool>{{L"kick\u00e9\u266b.wav", false}}));
}

TEST_F(DirectoryListing, FolderThatCannotBeListedGivesTheNullListing) {
  WriteNative(Native("file"), "x");
  for (const char* name : {"missing", "file"}) {
    SCOPED_TRACE(name);
    Reference<Directory> listing = Directory::Create(Path(name), true);
    EXPECT_EQ(listing.Get(), Vantor::Detail::NullInstance<Directory>::instance);
    // Both start with values that a touched output would change, so they show that a failed
    // GetNext writes neither.
    bool isFolder = true;
    WString entry(L"untouched");
    EXPECT_FALSE(listing->GetNext(isFolder, entry));
    EXPECT_TRUE(isFolder);
    EXPECT_EQ(Text(entry), L"untouched");
  }
}

TEST_F(DirectoryListing, EmptyFolderListsNothing) {
  // Hidden entries are asked for, so this also shows that "." and ".." are left out.
  Reference<Directory> listing = Directory::Create(Wide(mFolder), true);
  EXPECT_TRUE(ListAll(*listing).empty());
}

}  // namespace
}  // namespace Vantor::System
