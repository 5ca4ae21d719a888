#include "instrument/ui/FindFolders.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

namespace Plexa {
namespace {

using Vantor::WString;

/// A folder of the test's own under /tmp, gone with the test.
class FindFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/plexa-find-folders-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    root = name;
  }
  void TearDown() override { std::filesystem::remove_all(root); }

  std::vector<std::wstring> Find(const std::vector<std::string>& files) const {
    Vantor::Array<WString> paths;
    // A name without a folder stays one.
    for (const std::string& file : files) paths.Append(Wide(file[0] == '/' ? root + file : file));
    std::vector<std::wstring> found;
    for (const WString& folder : FindFolders(paths.GetView())) {
      const std::wstring text(folder.GetData(), folder.GetSize());
      found.push_back(text.substr(root.size()));
    }
    return found;
  }

  static WString Wide(const std::string& text) {
    const std::wstring wide(text.begin(), text.end());
    return WString(Vantor::WStringView(wide.data(), static_cast<unsigned int>(wide.size())));
  }

  std::string root;
};

TEST_F(FindFoldersTest, GroupsTheMissingFilesByTheFoldersThatWentMissing) {
  const struct {
    const char* name;
    std::vector<std::string> existing;
    std::vector<std::string> files;
    std::vector<std::wstring> folders;
  } cases[] = {
      {"one file has no folder to locate", {}, {"/x/Samples/Kicks/k.wav"}, {}},
      {"no files", {}, {}, {}},
      {"two files of one folder", {}, {"/x/Loops/a.wav", "/x/Loops/b.wav"}, {L"/x/Loops/"}},
      {"siblings under a missing parent", {}, {"/x/Samples/Kicks/k.wav", "/x/Samples/Snares/s.wav"}, {L"/x/Samples/"}},
      {"siblings under a parent that is there",
       {"/x/Samples"},
       {"/x/Samples/Kicks/k.wav", "/x/Samples/Snares/s.wav"},
       {L"/x/Samples/Kicks/", L"/x/Samples/Snares/"}},
      {"a folder below another listed one",
       {"/x"},
       {"/x/Loops/a.wav", "/x/Loops/Old/b.wav", "/x/Drums/c.wav"},
       {L"/x/Drums/", L"/x/Loops/"}},
      // Folders that differ in case used to be merged into one, so the other
      // could never be located on a case-sensitive disk.
      {"folders differing in case are two", {"/d"}, {"/d/Kicks/a.wav", "/d/kicks/b.wav"}, {L"/d/Kicks/", L"/d/kicks/"}},
      {"a file without a folder is left out", {}, {"/x/Loops/a.wav", "/x/Loops/b.wav", "c.wav"}, {L"/x/Loops/"}},
      // The walk towards a shallower folder elsewhere used to stop at that
      // folder's depth, listing a folder that is there and hiding the one below.
      {"a shallow folder elsewhere",
       {"/x/Users/u"},
       {"/x/Users/u/Loops/a.wav", "/d/b.wav"},
       {L"/d/", L"/x/Users/u/Loops/"}},
      {"names that sort between a folder and its own",
       {"/x"},
       {"/x/a/1.wav", "/x/a b/2.wav", "/x/a/c/3.wav", "/x/a0/4.wav"},
       {L"/x/a b/", L"/x/a/", L"/x/a0/"}},
  };
  for (const auto& test : cases) {
    std::filesystem::remove_all(root + "/x");
    std::filesystem::remove_all(root + "/d");
    for (const std::string& folder : test.existing) std::filesystem::create_directories(root + folder);
    EXPECT_EQ(Find(test.files), test.folders) << test.name;
  }
}

TEST_F(FindFoldersTest, RelativeFoldersWithNoFirstPartInCommonStayApart) {
  // Their common part is no folder at all, so it must not swallow them.
  Vantor::Array<WString> files;
  files.Append(Wide("a/x/1.wav"));
  files.Append(Wide("b/y/2.wav"));
  const Vantor::Array<WString> folders = FindFolders(files.GetView());
  ASSERT_EQ(folders.GetSize(), 2u);
  EXPECT_EQ(std::wstring(folders[0].GetData(), folders[0].GetSize()), L"a/x/");
  EXPECT_EQ(std::wstring(folders[1].GetData(), folders[1].GetSize()), L"b/y/");
}

}  // namespace
}  // namespace Plexa
