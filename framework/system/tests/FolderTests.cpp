/*
 * Checks which folder paths the App reports for given environment variables and a given
 * user-dirs.dirs file. A test first sets its variables and writes its files, then calls Build, and
 * only then compares folders, because the App has to be built in the environment it is tested
 * with. The fixture saves and clears the variables beforehand and puts them back afterwards, so
 * neither the user's settings nor another test's can leak in. Expected values are built as wide
 * strings, mostly from the temporary home folder.
 */
#include "framework/system/tests/AppFixture.h"

#include "framework/core/UTF8.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace Vantor::System::Linux {
namespace {

namespace fs = std::filesystem;

/// Every variable the folders depend on; the tests start with all of them unset.
const char* const kVariables[] = {"HOME",
                                  "XDG_CACHE_HOME",
                                  "XDG_DATA_HOME",
                                  "XDG_CONFIG_HOME",
                                  "XDG_DESKTOP_DIR",
                                  "XDG_DOCUMENTS_DIR",
                                  "KERF_FOLDER_CACHES",
                                  "KERF_FOLDER_DESKTOP",
                                  "KERF_FOLDER_APPLICATION",
                                  "KERF_FOLDER_SHARED_DATA",
                                  "KERF_FOLDER_USER_DATA",
                                  "KERF_FOLDER_DOCUMENTS"};

// Indexed by the value of Path: entry i must name the variable that overrides folder i, since the
// first test casts the same i to a Path. A new folder needs its entry at the matching place.
const char* const kOverrides[kFolderCount] = {"KERF_FOLDER_CACHES",      "KERF_FOLDER_DESKTOP",
                                              "KERF_FOLDER_APPLICATION", "KERF_FOLDER_SHARED_DATA",
                                              "KERF_FOLDER_USER_DATA",   "KERF_FOLDER_DOCUMENTS"};

// Turns the framework's string into a standard one, which gtest can compare and print. The size is
// passed along, so the text needs no terminator.
std::wstring Wide(const WString& text) { return std::wstring(text.GetData(), text.GetSize()); }
// Widens byte by byte, which is right for ASCII alone: a two-byte UTF-8 character would become two
// wide ones. Expected paths with other characters are therefore written as wide literals.
std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

/// Builds the App only after the test has set the environment, with HOME in
/// a temporary folder, so that no test reads the real home folder.
class FolderTest : public AppTest {
 protected:
  void SetUp() override {
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      // The value is copied before unsetenv, which may invalidate the pointer from getenv. nullopt
      // records that a variable was not set at all, as opposed to set but empty, so that TearDown
      // can restore either state exactly.
      mSaved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
    // A writable array and not a pointer to a literal, because mkdtemp replaces the X characters
    // in place; afterwards pattern holds the real folder name.
    char pattern[] = "/tmp/kerf-folders-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mHome = pattern;
    setenv("HOME", mHome.c_str(), 1);
  }
  void TearDown() override {
    // The App goes first, while its environment and home folder are still there; the variables and
    // the folder follow.
    AppTest::TearDown();
    for (const auto& [name, value] : mSaved) {
      if (value)
        setenv(name, value->c_str(), 1);
      else
        unsetenv(name);
    }
    fs::remove_all(mHome);
  }

  void WriteUserDirs(const std::string& configFolder, const std::string& text) {
    fs::create_directories(configFolder);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and complete before Build runs.
    std::ofstream(configFolder + "/user-dirs.dirs") << text;
  }

  std::wstring Folder(Path folder) const { return Wide(GetPath(folder)); }

  std::vector<std::pair<const char*, std::optional<std::string>>> mSaved;
  std::string mHome;
};

TEST_F(FolderTest, VariablesReplaceEveryFolder) {
  for (unsigned int i = 0; i < kFolderCount; ++i) setenv(kOverrides[i], ("/srv/kerf/" + std::to_string(i)).c_str(), 1);
  Build();
  for (unsigned int i = 0; i < kFolderCount; ++i) {
    // Folder 0 is set to "/srv/kerf/0" and expected as "/srv/kerf/0/", unless it is the
    // application folder, which carries no final slash.
    const std::string expected = "/srv/kerf/" + std::to_string(i) + (i == kFolderApplication ? "" : "/");
    EXPECT_EQ(Folder(static_cast<Path>(i)), Wide(expected)) << "folder " << i;
  }
}

TEST_F(FolderTest, FoldersEndInOneSlashAndTheApplicationFolderInNone) {
  // Both directions are covered: two slashes shrink to one here, and the application folder below
  // loses the one it was given.
  setenv("KERF_FOLDER_USER_DATA", "/srv/data//", 1);
  setenv("KERF_FOLDER_APPLICATION", "/opt/kerf/", 1);
  Build();
  EXPECT_EQ(Folder(kFolderUserData), L"/srv/data/");
  EXPECT_EQ(Folder(kFolderApplication), L"/opt/kerf");
}

TEST_F(FolderTest, LongFolderIsCutTo252CharactersBeforeItsSlash) {
  // One slash and 299 letters make 300 characters, well over the limit.
  const std::string longPath = "/" + std::string(299, 'd');
  setenv("KERF_FOLDER_DOCUMENTS", longPath.c_str(), 1);
  setenv("KERF_FOLDER_APPLICATION", longPath.c_str(), 1);
  Build();
  // The limit counts the text without its final slash, so the result is one character longer than
  // kMaxFolderLength. The application folder is not cut and keeps all 300.
  EXPECT_EQ(Folder(kFolderDocuments), Wide(longPath.substr(0, App::kMaxFolderLength) + "/"));
  EXPECT_EQ(Folder(kFolderApplication), Wide(longPath));
}

TEST_F(FolderTest, PathsAreDecodedFromUTF8) {
  // The two bytes C3 BC are one character, U+00FC, so the expected text is one character shorter
  // than the bytes, apart from the added slash.
  setenv("KERF_FOLDER_DESKTOP", "/srv/M\xC3\xBCsik", 1);
  Build();
  EXPECT_EQ(Folder(kFolderDesktop), L"/srv/M\u00FCsik/");
}

TEST_F(FolderTest, WithoutXDGVariablesFoldersLieInTheHomeFolder) {
  Build();
  EXPECT_EQ(Folder(kFolderCaches), Wide(mHome + "/.cache/"));
  EXPECT_EQ(Folder(kFolderDesktop), Wide(mHome + "/Desktop/"));
  EXPECT_EQ(Folder(kFolderSharedData), L"/usr/local/share/");
  EXPECT_EQ(Folder(kFolderUserData), Wide(mHome + "/.local/share/"));
  EXPECT_EQ(Folder(kFolderDocuments), Wide(mHome + "/Documents/"));
}

TEST_F(FolderTest, AbsoluteXDGVariablesAreTakenAndRelativeOnesIgnored) {
  setenv("XDG_CACHE_HOME", "/var/cache/user", 1);
  // A relative value counts as if the variable were unset: the data folder falls back to its place
  // under HOME, and so does "docs" below.
  setenv("XDG_DATA_HOME", "relative/data", 1);
  setenv("XDG_DESKTOP_DIR", "/srv/desk", 1);
  setenv("XDG_DOCUMENTS_DIR", "docs", 1);
  Build();
  EXPECT_EQ(Folder(kFolderCaches), L"/var/cache/user/");
  EXPECT_EQ(Folder(kFolderUserData), Wide(mHome + "/.local/share/"));
  EXPECT_EQ(Folder(kFolderDesktop), L"/srv/desk/");
  EXPECT_EQ(Folder(kFolderDocuments), Wide(mHome + "/Documents/"));
}

TEST_F(FolderTest, UserDirsFileNamesDesktopAndDocuments) {
  // Each line tests one rule of the parser. The indented second desktop line wins over the first,
  // and its escaped quote is unescaped. The name ending in DIRX must not pass for a prefix match,
  // and the last line, being relative, must not displace the absolute path before it.
  WriteUserDirs(mHome + "/.config",
                "# written by xdg-user-dirs-update\n"
                "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
                "  XDG_DESKTOP_DIR=\"$HOME/Schreib\\\"tisch\"\n"
                "XDG_DOCUMENTS_DIRX=\"/wrong\"\n"
                "XDG_DOCUMENTS_DIR=\"/srv/documents\"\n"
                "XDG_DOCUMENTS_DIR=\"not/absolute\"\n");
  Build();
  EXPECT_EQ(Folder(kFolderDesktop), Wide(mHome + "/Schreib\"tisch/"));
  EXPECT_EQ(Folder(kFolderDocuments), L"/srv/documents/");
}

TEST_F(FolderTest, UserDirsFileIsFoundThroughXDGConfigHome) {
  // Not the default .config, so the file can only be found by following XDG_CONFIG_HOME. Its value
  // is $HOME alone, which must still end in one slash.
  const std::string config = mHome + "/elsewhere";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  WriteUserDirs(config, "XDG_DESKTOP_DIR=\"$HOME\"\n");
  Build();
  EXPECT_EQ(Folder(kFolderDesktop), Wide(mHome + "/"));
}

TEST_F(FolderTest, ApplicationFolderHoldsTheRunningProgram) {
  Build();
  const WString& folder = GetPath(kFolderApplication);
  // More than one character rules out both an empty folder, for which GetLast would have nothing
  // to return, and a bare "/".
  ASSERT_GT(folder.GetSize(), 1u);
  EXPECT_NE(folder.GetLast(), L'/');
  CString narrow;
  EncodeUTF8(folder, narrow);
  // Looks for the test program itself, so this name must match the name of the built executable.
  EXPECT_TRUE(fs::exists(std::string(narrow.GetData(), narrow.GetSize()) + "/vantor_system_tests"));
}

}  // namespace
}  // namespace Vantor::System::Linux
