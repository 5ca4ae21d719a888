/*
 * Checks the paths composed from the documents, shared-data and home folders, and the folder
 * settings behind some of them. The base fixture points those folders into a temporary tree before
 * the instance opened here builds the shell library, through which the settings are reached.
 * Several tests go around the setters and read or write the stored bytes directly, to pin the
 * format and the fallback to defaults. ManualTest adds an application folder of its own.
 */
#include "instrument/app/Folders.h"

#include "framework/core/Encoder.h"
#include "framework/core/file/PropertySet.h"
#include "instrument/app/GlobalImpl.h"
#include "instrument/app/tests/AppTesting.h"
#include "services/nimbus/RecordKeys.h"
#include "shell/GlobalSettings.h"
#include "shell/Library.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

namespace Plexa {
namespace {

using Testing::Narrow;
using Vantor::Array;
using Vantor::WString;

std::vector<std::string> Narrowed(const Array<WString>& folders) {
  std::vector<std::string> names;
  for (const WString& folder : folders) names.push_back(Narrow(folder.GetView()));
  return names;
}

// Stores the bytes of the text with no count or terminator. An empty text is still stored, as zero
// bytes, which differs from a key that is not there.
void StoreText(Vantor::Data::Dynamic& record, Vantor::Key32 key, const std::string& text) {
  ORV::BytesSetter::Set(
      record, key,
      Array<unsigned char>(Vantor::ArrayViewOfType<const unsigned char>(
          reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned int>(text.size()))));
}

class FoldersTest : public Testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // The library, and with it ORV::global, exists only while an instance is open; Settings and
    // most tests here go through it.
    OpenInstance();
  }
  Vantor::File::PropertySet& Settings() { return ORV::global->GetSettings(); }
};

TEST_F(FoldersTest, FoldersAreComposedFromTheSystemFolders) {
  // The getters run while this table is built, so every path is taken before the first comparison.
  // Default content and common presets share one folder.
  const struct {
    const char* what;
    WString path;
    std::string expected;
  } cases[] = {
      {"default content folder", GetDefaultUserPath(false), Documents() + "Orvane/User Presets/"},
      {"default plug-in folder", GetDefaultUserPath(true), HomeFolder() + ".vst/"},
      {"sound packs", GetSoundPacksFolder(), Documents() + "Orvane/SoundPacks/"},
      {"common presets", GetUserCommonPresetsFolder(), Documents() + "Orvane/User Presets/"},
      {"factory presets", GetFactoryPresetsFolder(ORV::global->GetProduct()), FactoryFolder()},
      {"documentation", GetDocumentationPath(Testing::kTestClass), Shared() + "Orvane/Kerf/Documentation/index.html"},
      {"export default", GetAudioExportFolder(ORV::global->GetProduct()), Documents() + "Orvane/Exported Audio/Kerf/"},
  };
  for (const auto& test : cases) EXPECT_EQ(Narrow(test.path.GetView()), test.expected) << test.what;
}

/// The application in <prefix>/bin, as installed under a prefix or as a build's product/ folder.
class ManualTest : public FoldersTest {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/kerf-prefix-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mPrefix = pattern;
    std::filesystem::create_directories(mPrefix + "/bin");
    // Set before the base opens its instance, so that the library never runs with another
    // application folder.
    setenv("KERF_FOLDER_APPLICATION", (mPrefix + "/bin").c_str(), 1);
    FoldersTest::SetUp();
  }
  void TearDown() override {
    // The instances close first, while the variable and the folder they were opened with still
    // exist.
    FoldersTest::TearDown();
    unsetenv("KERF_FOLDER_APPLICATION");
    std::error_code ignored;
    std::filesystem::remove_all(mPrefix, ignored);
  }
  std::string mPrefix;
};

// The manual a build writes into its own share/ was never found: only the
// shared-data folder was looked in, so the built application had none.
TEST_F(ManualTest, TheManualIsTheInstalledOneElseTheOneBesideTheApplication) {
  const std::string installed = Shared() + "Orvane/Kerf/Documentation/index.html";
  const std::string beside = mPrefix + "/share/Orvane/Kerf/Documentation/index.html";
  const struct {
    const char* what;
    std::vector<std::string> written;
    std::string expected;
  } cases[] = {
      {"none: the place it is missing from", {}, installed},
      {"beside the application only", {beside}, beside},
      {"both", {beside, installed}, installed},
      {"installed only", {installed}, installed},
  };
  for (const auto& test : cases) {
    // Files left by the row before would change the answer. Removing a path that does not exist is
    // no error.
    for (const std::string& path : {installed, beside}) std::filesystem::remove(path);
    for (const std::string& path : test.written) Testing::WriteFile(path, "<html></html>");
    EXPECT_EQ(Narrow(GetDocumentationPath(Testing::kTestClass).GetView()), test.expected) << test.what;
  }
}

TEST_F(FoldersTest, OnlyTheProjectsFolderIsMadeOnDisk) {
  EXPECT_EQ(Narrow(GetUserProjectsFolder().GetView()), Documents() + "Orvane/User Projects/");
  EXPECT_TRUE(std::filesystem::is_directory(Documents() + "Orvane/User Projects"));
  // Called only for their effect on the disk; the paths they return are not looked at.
  GetSoundPacksFolder();
  GetUserPresetsFolder(*Vantor::Detail::NullOf<Vantor::File::PropertySet>());
  EXPECT_FALSE(std::filesystem::exists(Documents() + "Orvane/SoundPacks"));
  EXPECT_FALSE(std::filesystem::exists(Documents() + "Orvane/User Presets"));
}

TEST_F(FoldersTest, FolderListsDefaultToDocumentsThenDesktopAndNoPluginFolders) {
  // The documents lie in this fixture's own folder, the desktop in the home of the shell fixture.
  EXPECT_EQ(Narrowed(GetUserFolders(Settings(), false)), (std::vector<std::string>{Documents(), Desktop()}));
  EXPECT_TRUE(GetUserFolders(Settings(), true).Empty()) << "the plug-in default is only offered, never listed";
}

TEST_F(FoldersTest, AStoredEmptyListReadsEmptyNotAsTheDefault) {
  SetUserFolders(Settings(), false, Array<WString>().GetView());
  // Entry 0 of kUserPaths holds the content list, the one chosen by false. The empty list is
  // stored as a bare count of zero, and that is what tells it from a list never stored, which
  // reads as the default.
  const ORV::Bytes* stored = ORV::FindSetting(Settings(), kUserPaths[0]);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(ORV::Testing::AsString(stored->GetValue()), ORV::Testing::Little(0u));
  EXPECT_TRUE(GetUserFolders(Settings(), false).Empty());
}

TEST_F(FoldersTest, FolderListsKeepTheirOrderAndEveryCharacter) {
  // Folder lists used to keep 16 bits per character, so a name above U+FFFF came back altered.
  const Array<WString> folders{WString(L"/b/"), WString(L"/a/\U0001F941 Drums/")};
  // "/b/" stands before "/a/", so a list that came back sorted would fail.
  SetUserFolders(Settings(), true, folders.GetView());
  EXPECT_EQ(Narrowed(GetUserFolders(Settings(), true)), Narrowed(folders));
  EXPECT_EQ(Narrowed(GetUserFolders(Settings(), false)), (std::vector<std::string>{Documents(), Desktop()}))
      << "the two lists are apart";
}

TEST_F(FoldersTest, ADamagedFolderListReadsAsTheDefault) {
  using ORV::Testing::Little;
  // A list is a 32-bit count of folders, then for each folder a 16-bit length and its 16-bit
  // units. The first row announces two folders but holds only "/". That one readable folder is not
  // kept: any damage drops the whole list in favour of the default.
  const std::string damaged[] = {
      Little(2u) + Little(std::uint16_t{1}) + Little(std::uint16_t{'/'}),  // the second folder is missing
      Little(1u) + Little(std::uint16_t{9}) + Little(std::uint16_t{'/'}),  // a count past the end
      std::string("\1\0", 2),                                              // the list's count cut short
  };
  for (const std::string& bytes : damaged) {
    ORV::BytesSetter::Set(Settings(), kUserPaths[0], Array<unsigned char>(ORV::Testing::View(bytes)));
    EXPECT_EQ(Narrowed(GetUserFolders(Settings(), false)), (std::vector<std::string>{Documents(), Desktop()}));
  }
}

TEST_F(FoldersTest, SettingFolderListsMarksTheSearchPathsForARebuild) {
  // The flag is false before and after the store, so on its own it shows nothing; the logged
  // rebuilds below prove that one ran.
  g_pathschanged = false;
  SetUserFolders(Settings(), true, Array<WString>{WString(L"/x/")}.GetView());
  // The store's own notification ran the rebuild, which cleared the flag again.
  EXPECT_FALSE(g_pathschanged);
  EXPECT_EQ(Rebuilds(), 2u) << "one at the first instance, one at the store";
}

TEST_F(FoldersTest, FactoryContentIsCloudPackOrBelowTheSharedFolderInAnyCase) {
  std::string upper = Shared();
  // std::toupper is undefined for negative values, which a plain char can hold, hence the cast.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Pack paths open with a bracketed name and cloud paths with ":cld"; neither needs a file on
  // disk. The shared folder without its final slash does not count, since only what lies below it
  // is factory content.
  const struct {
    std::string path;
    bool factory;
  } cases[] = {
      {"", false},
      {"[Drum Kit]/Kicks/Kick 01.wav", true},
      {":cld/1/2", true},
      {Shared() + "Orvane/Other/Factory Library/a.kf", true},
      {upper + "Orvane/Kerf/x.kf", true},
      {Shared().substr(0, Shared().size() - 1), false},
      {Documents() + "Orvane/User Presets/a.kf", false},
  };
  for (const auto& test : cases)
    EXPECT_EQ(IsFactoryFolder(ORV::Testing::ShellTest::Wide(test.path).GetView()), test.factory) << test.path;
}

TEST_F(FoldersTest, UserPresetsFolderTakesCompanyProductAndBankThatAreSafeFolderNames) {
  const std::string base = Documents() + "Orvane/User Presets/";
  // A null entry leaves the key out of the metadata, while "" stores an empty text.
  const struct {
    const char* company;
    const char* product;
    const char* bank;
    std::string expected;
  } cases[] = {
      {"Acme", "Drums", "Vintage", base + "Acme/Drums/Vintage/"},
      {"Orvane", "Drums", nullptr, base + "Drums/"},
      {nullptr, nullptr, nullptr, base},
      // Downloaded metadata used to lead outside the presets folder.
      {"..", "..", "x", base + "x/"},
      {"../x", nullptr, nullptr, base},
      {"a\\b", ".", "Keys\x01", base},
      {"Acme", "", "Vintage", base + "Acme/Vintage/"},
  };
  for (const auto& test : cases) {
    // A new set for each row, so that a key the row leaves out is not still there from the row
    // before.
    Vantor::File::PropertySet metadata;
    if (test.company) StoreText(metadata, Nimbus::kCompany, test.company);
    if (test.product) StoreText(metadata, Nimbus::kProduct, test.product);
    if (test.bank) StoreText(metadata, Nimbus::kBank, test.bank);
    EXPECT_EQ(Narrow(GetUserPresetsFolder(metadata).GetView()), test.expected)
        << (test.company ? test.company : "-") << " " << (test.product ? test.product : "-");
  }
}

TEST_F(FoldersTest, AnEmptyExportFolderReadsAsTheDefault) {
  tether::Product& product = ORV::global->GetProduct();
  // The length counts wide characters: 9 for "/exports/", one for the emoji and one for the last
  // slash make 11. Stored as UTF-16 they are 12 units, or 24 bytes.
  SetAudioExportFolder(product, Vantor::WStringView(L"/exports/\U0001F3B5/", 11));
  EXPECT_EQ(Narrow(GetAudioExportFolder(product).GetView()), "/exports/\U0001F3B5/");
  const ORV::Bytes* stored = ORV::FindSetting(product.GetSettings(), kAudioExportFolderKey);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->GetValue().GetSize(), 2u * 12) << "UTF-16 units, no count: the emoji takes two";
  SetAudioExportFolder(product, Vantor::WStringView());
  // Clearing the folder keeps the setting with zero bytes instead of erasing it, and zero bytes
  // read as the default.
  EXPECT_EQ(ORV::FindSetting(product.GetSettings(), kAudioExportFolderKey)->GetValue().GetSize(), 0u);
  EXPECT_EQ(Narrow(GetAudioExportFolder(product).GetView()), Documents() + "Orvane/Exported Audio/Kerf/");
}

TEST_F(FoldersTest, PlayerModeIsOffUntilStored) {
  EXPECT_FALSE(IsPlayer());
  ORV::StoreBoolSetting(Settings(), kPlayerKey, true);
  EXPECT_TRUE(IsPlayer());
}

TEST_F(FoldersTest, TheFileSystemIsTheShellLibrarys) {
  EXPECT_EQ(&GetFileSystem(), &ORV::global->GetFileSystem());
  CloseInstances();
  // The library goes with the last instance. GetFileSystem then returns a reference whose address
  // is null, so a caller that can run that late has to compare the address before using it.
  EXPECT_EQ(&GetFileSystem(), Vantor::Detail::NullOf<Vantor::File::FileSystem>());
}

}  // namespace
}  // namespace Plexa
