/*
 * Checks where LocateEncoder gets the path of ffmpeg from: the stored setting if that file exists,
 * then the search path, then an open dialog. The fixture makes a temporary folder with an encoder
 * file in it and points PATH at an empty folder inside, so an ffmpeg installed on the machine
 * cannot change a result. Each test puts bytes into the settings, calls LocateEncoder with a
 * FakePanel, and compares the path returned, the dialogs opened and the bytes then stored. Only
 * the dialog's answer is written back.
 */
#include "framework/core/file/PropertySet.h"
#include "framework/system/tests/AppFixture.h"
#include "shell/GlobalSettings.h"
#include "shell/recorder/EncoderPath.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ORV {
namespace {

/// Answers every open dialog with answer and writes down its title and types.
class FakePanel final : public Vantor::GLX::FilePanel {
 public:
  // An empty answer plays the part of a cancelled dialog.
  explicit FakePanel(std::wstring chosen) : answer(std::move(chosen)) {}
  Vantor::WString ChooseSave(Vantor::WStringView, Vantor::WStringView, Vantor::WStringView,
                             Vantor::WStringView) override {
    return {};
  }
  Vantor::WString ChooseOpen(Vantor::WStringView title, Vantor::ArrayViewOfType<const Vantor::WString> types,
                             Vantor::WStringView, Vantor::WStringView) override {
    titles.emplace_back(title.begin(), title.end());
    typeCounts.push_back(types.GetSize());
    for (const Vantor::WString& type : types) typeNames.emplace_back(type.begin(), type.end());
    return Vantor::WString(Vantor::WStringView(answer.c_str()));
  }
  Vantor::WString ChooseFolder(Vantor::WStringView, Vantor::WStringView) override { return {}; }
  bool MayReplace(Vantor::WStringView, Vantor::WStringView) override { return false; }

  std::wstring answer;
  std::vector<std::wstring> titles;
  std::vector<unsigned int> typeCounts;
  std::vector<std::wstring> typeNames;
};

// The setting's byte form of a path: two bytes a character, the low one first, with no mark in
// front and no zero at the end. U+00E9 becomes E9 00. Characters above U+FFFF would lose their
// high bits, so the tests' paths stay below that.
std::vector<unsigned char> Utf16(const std::wstring& text) {
  std::vector<unsigned char> bytes;
  for (wchar_t c : text) {
    bytes.push_back(static_cast<unsigned char>(c & 0xFF));
    bytes.push_back(static_cast<unsigned char>((c >> 8) & 0xFF));
  }
  return bytes;
}

class EncoderPathTest : public Vantor::System::Linux::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    char pattern[] = "/tmp/kerf-encoder-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mFolder = pattern;
    // A name with a character beyond ASCII, so that the stored units matter.
    mEncoder = std::wstring(mFolder.begin(), mFolder.end()) + L"/ff\u00e9mpeg";
    // The same name as in mEncoder, here in the file system's UTF-8: C3 A9 is U+00E9.
    std::ofstream(mFolder + "/ff\xc3\xa9mpeg") << "#!/bin/sh\n";
    // A search path of the test's own, without an encoder until one is put there.
    const char* path = std::getenv("PATH");
    // Kept so that TearDown can put it back; the environment belongs to the whole process and
    // would otherwise reach later tests.
    mSavedPath = path ? path : "";
    std::filesystem::create_directories(mFolder + "/bin");
    setenv("PATH", (mFolder + "/bin").c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", mSavedPath.c_str(), 1);
    std::error_code ignored;
    std::filesystem::remove_all(mFolder, ignored);
    AppTest::TearDown();
  }

  void Store(const std::vector<unsigned char>& bytes) {
    Vantor::Array<unsigned char> value;
    for (unsigned char byte : bytes) value.Append(byte);
    StoreSetting(mSettings, kEncoderPathKey, std::move(value));
  }
  // A missing setting reads as the single byte EE, which Utf16 cannot give because its results
  // have an even length. A setting stored empty therefore stays distinct from none at all.
  std::vector<unsigned char> Stored() {
    const Bytes* value = FindSetting(mSettings, kEncoderPathKey);
    return value ? std::vector<unsigned char>(value->GetValue().begin(), value->GetValue().end())
                 : std::vector<unsigned char>{0xEE};
  }
  static std::wstring Wide(const Vantor::WString& text) { return std::wstring(text.begin(), text.end()); }

  /// An encoder on the test's search path; its path.
  std::wstring PutEncoderOnThePath() {
    const std::string path = mFolder + "/bin/ffmpeg";
    std::ofstream(path) << "#!/bin/sh\n";
    // Gives the owner every right, the right to execute included, as a program on a search path
    // has.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return std::wstring(path.begin(), path.end());
  }

  std::string mFolder;
  std::string mSavedPath;
  std::wstring mEncoder;
  Vantor::File::PropertySet mSettings;
};

TEST_F(EncoderPathTest, AStoredPathThatExistsIsUsedWithoutADialog) {
  Store(Utf16(mEncoder));
  // An answer unlike the stored path, so a result taken from the dialog would show.
  FakePanel panel(L"/elsewhere");
  EXPECT_EQ(Wide(LocateEncoder(mSettings, panel)), mEncoder) << "the stored bytes read as UTF-16LE";
  EXPECT_TRUE(panel.titles.empty());
  EXPECT_EQ(Stored(), Utf16(mEncoder));
}

TEST_F(EncoderPathTest, WithoutAnExistingPathTheDialogsAnswerIsStored) {
  struct Case {
    const char* what;
    bool storeMissing;
    std::wstring answer;
  };
  const Case cases[] = {
      {"missing path, chosen", true, L"/opt/chosen/ffmpeg"},
      {"missing path, cancelled", true, L""},
      {"empty store, chosen", false, L"/opt/other/ffmpeg"},
      {"empty store, cancelled", false, L""},
  };
  for (const Case& c : cases) {
    mSettings.Clear();
    // Ends in a name that was never created, so the path is well formed but its file does not
    // exist.
    if (c.storeMissing) Store(Utf16(mEncoder + L".gone"));
    FakePanel panel(c.answer);
    EXPECT_EQ(Wide(LocateEncoder(mSettings, panel)), c.answer) << c.what;
    EXPECT_EQ(panel.titles, std::vector<std::wstring>{L"Where is ffmpeg?"}) << c.what;
    EXPECT_EQ(panel.typeCounts, std::vector<unsigned int>{1}) << c.what;
    // After a cancelled dialog this expects an empty vector, not EE: the setting exists and holds
    // nothing, and the missing path is gone from it.
    EXPECT_EQ(Stored(), Utf16(c.answer)) << c.what << ": replaced, empty included";
  }
}

// The first recording asked "Where is ffmpeg?" although one was on the path.
TEST_F(EncoderPathTest, WithoutAnExistingKeptPathTheOneOnTheSearchPathIsTakenWithoutADialog) {
  const std::wstring onThePath = PutEncoderOnThePath();
  struct Case {
    const char* what;
    std::vector<unsigned char> kept;
    std::wstring found;
  };
  const Case cases[] = {
      {"nothing kept", {0xEE}, onThePath},
      {"a kept path that is gone", Utf16(mEncoder + L".gone"), onThePath},
      {"a kept path that exists wins", Utf16(mEncoder), mEncoder},
  };
  for (const Case& c : cases) {
    mSettings.Clear();
    // EE only marks the case with nothing kept and is not stored; Stored gives the same value for
    // a missing setting, so the last expectation serves all three cases.
    if (c.kept != std::vector<unsigned char>{0xEE}) Store(c.kept);
    FakePanel panel(L"/elsewhere");
    EXPECT_EQ(Wide(LocateEncoder(mSettings, panel)), c.found) << c.what;
    EXPECT_TRUE(panel.titles.empty()) << c.what;
    EXPECT_EQ(Stored(), c.kept) << c.what << ": what the path gives is not kept";
  }
}

}  // namespace
}  // namespace ORV
