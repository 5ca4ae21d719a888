#include "instrument/ui/RecentFiles.h"

#include "instrument/ui/tests/RecentFilesTesting.h"

#include "framework/core/Encoder.h"
#include "framework/core/file/PropertySet.h"
#include "shell/GlobalSettings.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The recent-file lists in the global settings, read back from the settings
// file's bytes by Python's struct module rather than by the code under test.

namespace Plexa::Testing {
namespace {

constexpr Vantor::Key32 kClass{"TestEngine"};

std::wstring Str(const Vantor::WString& text) { return std::wstring(text.GetData(), text.GetSize()); }
Vantor::WString Wide(const std::wstring& text) {
  return Vantor::WString(Vantor::WStringView(text.data(), static_cast<unsigned int>(text.size())));
}

std::vector<std::wstring> Entries(Vantor::Data::Dynamic& settings) {
  std::vector<std::wstring> entries;
  for (const Vantor::WString& entry : RecentFiles::Read(settings, kClass)) entries.push_back(Str(entry));
  return entries;
}

/// The settings in a file as the shell writes its "prefs": the binary
/// property-set encoding and nothing else.
class RecentFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kerf-recent-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mFolder = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(mFolder, ignored);
  }

  void Store(const std::wstring& path) { RecentFiles::Store(settings, kClass, Wide(path).GetView()); }

  /// The list of kClass as Python decodes the prefs file: one path per line.
  std::string ReadWithPython() {
    Vantor::Array<unsigned char> bytes;
    Vantor::Data::Encoder encoder(bytes);
    settings.Encode(encoder);
    const std::string prefs = mFolder + "/prefs";
    std::ofstream(prefs, std::ios::binary).write(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
    return ReadRecentWithPython(prefs, "TestEngine", mFolder);
  }

  std::string mFolder;
  Vantor::File::PropertySet settings;
};

TEST_F(RecentFilesTest, SeventeenOpensKeepTheSixteenNewestOldestFirst) {
  std::string expected;
  for (int i = 0; i < 17; ++i) {
    Store(L"/presets/p" + std::to_wstring(i) + L".kf");
    if (i > 0) expected += "/presets/p" + std::to_string(i) + ".kf\n";
  }
  EXPECT_EQ(ReadWithPython(), expected);
  EXPECT_EQ(Entries(settings).size(), 16u);
}

TEST_F(RecentFilesTest, AReopenedPathMovesToTheEndAndCaseVariantsStayTwo) {
  for (const wchar_t* path : {L"/a/One.kf", L"/a/one.kf", L"/a/Two.kf", L"/a/One.kf"}) Store(path);
  EXPECT_EQ(ReadWithPython(), "/a/one.kf\n/a/Two.kf\n/a/One.kf\n");
}

TEST_F(RecentFilesTest, AnEmptyPathChangesNothingAndListsAreKeptPerClass) {
  Store(L"/a/x.kf");
  Store(L"");
  RecentFiles::Store(settings, Vantor::Key32("Other"), Vantor::WStringView(L"/b/y.kf", 7));
  EXPECT_EQ(Entries(settings), (std::vector<std::wstring>{L"/a/x.kf"}));
}

TEST_F(RecentFilesTest, ReadingMakesTheStoreWithoutAList) {
  EXPECT_TRUE(Entries(settings).empty());
  EXPECT_NE(Vantor::Data::Detail::Setter<Vantor::Data::Dynamic>::Get(settings, Vantor::Key32("Editor/Recent")),
            nullptr);
}

TEST(RecentFilesCodingTest, CharactersKeepTheirLowSixteenBits) {
  const Vantor::Array<Vantor::WString> entries{Wide(L"/\u00e9/a"), Vantor::WString()};
  const Vantor::Array<unsigned char> bytes = RecentFiles::Encode(entries.GetView());
  const std::vector<unsigned char> expected{2, 0, 0, 0, 4, 0, '/', 0, 0xE9, 0, '/', 0, 'a', 0, 0, 0};
  EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.end()), expected);
  const Vantor::Array<Vantor::WString> decoded = RecentFiles::Decode(bytes.GetView());
  ASSERT_EQ(decoded.GetSize(), 2u);
  EXPECT_EQ(Str(decoded[0]), L"/\u00e9/a");
}

// The list comes from a file on disk. Its count and lengths used to be read
// unchecked: a damaged list read past its bytes instead of as no list.
TEST(RecentFilesCodingTest, DamagedListsReadAsEmpty) {
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
  };
  const Case cases[] = {
      {"count 1000", {0xE8, 0x03, 0, 0, 1, 0, 'a', 0}},
      {"count 17", {17, 0, 0, 0}},
      {"count cut short", {1, 0}},
      {"entry past the end", {1, 0, 0, 0, 9, 0, 'a', 0}},
      {"length cut short", {1, 0, 0, 0, 1}},
      {"second entry missing", {2, 0, 0, 0, 1, 0, 'a', 0}},
      {"bytes after the last entry", {1, 0, 0, 0, 1, 0, 'a', 0, 0}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const Vantor::ArrayViewOfType<const unsigned char> view(test.bytes.data(),
                                                            static_cast<unsigned int>(test.bytes.size()));
    EXPECT_EQ(RecentFiles::Decode(view).GetSize(), 0u);
  }
}

TEST(RecentFilesCodingTest, ADamagedStoredListIsReplacedByTheNextStore) {
  Vantor::File::PropertySet settings;
  RecentFiles::Read(settings, kClass);
  auto* lists = Vantor::Data::Detail::Setter<Vantor::Data::Dynamic>::Get(settings, Vantor::Key32("Editor/Recent"));
  ASSERT_NE(lists, nullptr);
  ORV::StoreSetting(*lists, kClass, Vantor::Array<unsigned char>{0xE8, 0x03, 0, 0});
  EXPECT_TRUE(Entries(settings).empty());
  RecentFiles::Store(settings, kClass, Vantor::WStringView(L"/a.kf", 5));
  EXPECT_EQ(Entries(settings), (std::vector<std::wstring>{L"/a.kf"}));
}

}  // namespace
}  // namespace Plexa::Testing
