/*
 * Checks the listing that a Directory makes of a real folder while it is constructed. The tests
 * fill the temporary folder of their fixture, construct a Directory over it and compare its
 * folders and files as ordered lists of names. Two tests first read the same folder through
 * System::Directory, because the expected order of names equal but for case follows from the order
 * in which the system lists them.
 */
#include "framework/core/file/Directory.h"

#include "framework/core/file/tests/DiskTest.h"
#include "framework/system/Directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace Vantor::File {
namespace {

namespace fs = std::filesystem;

// Keeps the order of the container, so the comparisons check the sorting as well as the content.
std::vector<std::wstring> Names(const Directory::Names& names) {
  std::vector<std::wstring> list;
  for (const auto& item : names) list.emplace_back(item.key.GetData(), item.key.GetSize());
  return list;
}

class DirectoryTest : public Testing::DiskTest {};

TEST_F(DirectoryTest, SortsIgnoringCaseAndPutsTheLaterOfEqualNamesFirst) {
  for (const char* name : {"b", "A", "a"}) WriteNative(Native(name), "");
  // Which of "A" and "a" comes first depends on the order the system lists them.
  std::vector<std::wstring> listed;
  Reference<System::Directory> listing = System::Directory::Create(Folder(), false);
  bool isFolder = false;
  WString name;
  // Only "A" and "a" go into listed, and the size check below has to pass before listed[1] may be
  // read.
  while (listing->GetNext(isFolder, name))
    if (name != WStringView(L"b")) listed.emplace_back(name.GetData(), name.GetSize());
  ASSERT_EQ(listed.size(), 2u);

  const Directory directory(Folder(), false);
  EXPECT_EQ(Names(directory.files), (std::vector<std::wstring>{listed[1], listed[0], L"b"}));
  EXPECT_TRUE(directory.folders.Empty());
}

TEST_F(DirectoryTest, ManyNamesEqualButForCaseComeInReverseListingOrder) {
  const std::vector<std::wstring> group{L"ab", L"AB", L"Ab", L"aB"};
  for (const char* name : {"b", "ab", "AB", "A", "Ab", "aB"}) WriteNative(Native(name), "");
  std::vector<std::wstring> expected{L"A"};
  Reference<System::Directory> listing = System::Directory::Create(Folder(), false);
  bool isFolder = false;
  WString name;
  while (listing->GetNext(isFolder, name)) {
    const std::wstring listed(name.GetData(), name.GetSize());
    // Inserting right behind "A" reverses the group: a listing of ab, AB, Ab, aB gives A, aB, Ab,
    // AB, ab, and "b" follows after the loop.
    if (std::find(group.begin(), group.end(), listed) != group.end()) expected.insert(expected.begin() + 1, listed);
  }
  expected.push_back(L"b");
  ASSERT_EQ(expected.size(), 6u);

  EXPECT_EQ(Names(Directory(Folder(), false).files), expected);
}

TEST_F(DirectoryTest, FoldersEndWithAStrokeAndLinksAreFiles) {
  fs::create_directories(Native("Sub"));
  fs::create_directories(Native("other"));
  fs::create_directories(Native(".hidden"));
  WriteNative(Native("file.wav"), "");
  WriteNative(Native(".dot"), "");
  fs::create_directory_symlink(Native("other"), Native("link"));

  const Directory visible(Folder(), false);
  // Ignoring case puts "other" before "Sub"; by character code the capital S would come first.
  EXPECT_EQ(Names(visible.folders), (std::vector<std::wstring>{L"other/", L"Sub/"}));
  EXPECT_EQ(Names(visible.files), (std::vector<std::wstring>{L"file.wav", L"link"}));

  // With true the names that begin with a dot are listed too, and the dot sorts ahead of the
  // letters.
  const Directory all(Folder(), true);
  EXPECT_EQ(Names(all.folders), (std::vector<std::wstring>{L".hidden/", L"other/", L"Sub/"}));
  EXPECT_EQ(Names(all.files), (std::vector<std::wstring>{L".dot", L"file.wav", L"link"}));
}

TEST_F(DirectoryTest, AFolderThatCannotBeListedIsEmpty) {
  WriteNative(Native("file"), "");
  // The first path does not exist and the second is a plain file.
  for (const char* path : {"missing/", "file"}) {
    const Directory directory(Path(path), true);
    EXPECT_TRUE(directory.folders.Empty()) << path;
    EXPECT_TRUE(directory.files.Empty()) << path;
  }
}

TEST_F(DirectoryTest, AClearedRunFlagStopsTheListingWithNothingListed) {
  fs::create_directories(Native("Sub"));
  for (const char* name : {"b", "a"}) WriteNative(Native(name), "");

  const System::Task::RunFlagStruct running;
  const Directory listed(Folder(), false, running);
  EXPECT_FALSE(listed.stopped);
  EXPECT_EQ(Names(listed.folders), (std::vector<std::wstring>{L"Sub/"}));
  EXPECT_EQ(Names(listed.files), (std::vector<std::wstring>{L"a", L"b"}));

  // The flag is cleared before the construction, so stopped is what tells this result from the
  // listing of an empty folder.
  System::Task::RunFlagStruct cleared;
  cleared.Clear();
  const Directory stopped(Folder(), false, cleared);
  EXPECT_TRUE(stopped.stopped);
  EXPECT_TRUE(stopped.folders.Empty());
  EXPECT_TRUE(stopped.files.Empty());
}

}  // namespace
}  // namespace Vantor::File
