/*
 * Checks the three steps a pack's download relies on: the client data that carries its name and
 * folder, the file name taken from its address, and the installer step that copies the finished
 * file. The last one uses the other two, reading the folder from the data and the name from the
 * address, so bad input to either has to end in an empty text and a failed install.
 */
#include "instrument/ui/SoundPack.h"

#include "framework/core/Library.h"
#include "framework/core/file/Library.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The sound-pack download's client data, its file name and its installer
// step.

namespace Plexa::Nimbus {
namespace {

std::wstring Std(const Vantor::WString& text) { return std::wstring(text.begin(), text.end()); }
Vantor::WString Wide(const std::string& text) {
  Vantor::WString wide;
  // The step through unsigned char keeps a byte above 0x7F from turning into a negative or huge
  // character.
  for (const char c : text) wide.Append(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return wide;
}
// The view does not own its text, so the text has to outlive it.
Vantor::CStringView View(const char* text) {
  return Vantor::CStringView(text, static_cast<unsigned int>(std::char_traits<char>::length(text)));
}

TEST(SoundPackData, TheTwoTextsReadBackAndACountPastTheEndStopsAtTheEnd) {
  Vantor::Array<unsigned char> both;
  AppendSoundPackText(both, L"Foo");
  AppendSoundPackText(both, L"/packs/");
  Vantor::Array<unsigned char> nameOnly;
  AppendSoundPackText(nameOnly, L"Foo");
  struct Case {
    std::vector<unsigned char> bytes;
    const wchar_t* name;
    const wchar_t* folder;
  };
  // Each text is a 2-byte count, low byte first, followed by that many 2-byte units. A count
  // beyond the data takes the whole units that remain, so 5 over A, B and an odd byte gives "AB"
  // and leaves no folder. An empty name does not end the reading: the text behind it is still the
  // folder.
  const Case cases[] = {
      {std::vector<unsigned char>(both.begin(), both.end()), L"Foo", L"/packs/"},
      {std::vector<unsigned char>(nameOnly.begin(), nameOnly.end()), L"Foo", L""},
      {{}, L"", L""},
      {{3}, L"", L""},
      // A count of 5 over two units, then an odd byte.
      {{5, 0, 'A', 0, 'B', 0, 'C'}, L"AB", L""},
      {{0xFF, 0xFF, 'x', 0}, L"x", L""},
      {{0, 0, 1, 0, 'Z', 0}, L"", L"Z"},
      {{1, 0, 'N', 0, 9, 0, 'F', 0}, L"N", L"F"},
  };
  for (const Case& c : cases) {
    const SoundPackData data =
        ReadSoundPackData({c.bytes.data(), static_cast<unsigned int>(c.bytes.size())});
    EXPECT_EQ(Std(data.name), c.name) << c.bytes.size();
    EXPECT_EQ(Std(data.folder), c.folder) << c.bytes.size();
  }
}

TEST(SoundPackFileName, TheLastPathComponentDecodedAndNamesOutsideTheFolderRefused) {
  // Query and fragment are cut off before the last slash is looked for, so the slashes in
  // "?token=a/b#part/x" do not count. Escapes are decoded after that, and the decoded name is
  // judged: "%2E%2E" is refused like "..", as are a decoded slash and control characters. Broken
  // escapes such as "%zz" stay as written.
  const std::pair<const char*, const wchar_t*> cases[] = {
      {"https://127.0.0.1:4443/packs/Foo.sndpak", L"Foo.sndpak"},
      {"127.0.0.1:9/mine.sndpak", L"mine.sndpak"},
      {"https://host/Foo.sndpak?token=a/b#part/x", L"Foo.sndpak"},
      {"https://host/My%20Pack.sndpak", L"My Pack.sndpak"},
      {"https://host/%E2%82%AC.sndpak", L"\u20AC.sndpak"},
      {"https://host/odd%zz%4", L"odd%zz%4"},
      {"https://host/packs/..", L""},
      {"https://host/packs/.", L""},
      {"https://host/packs/%2E%2E", L""},
      {"https://host/packs/", L""},
      {"https://host", L""},
      {"https://host?x=/a.sndpak", L""},
      {"https://host/a%2F..%2Fb.sndpak", L""},
      {"https://host/a%0Ab.sndpak", L""},
      {"https://host/a%7Fb", L""},
      {"", L""},
  };
  for (const auto& [url, name] : cases) EXPECT_EQ(Std(GetSoundPackFileName(View(url))), name) << url;
}

class SoundPackInstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp puts the final name in place of the X characters.
    char pattern[] = "/tmp/soundpack-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home = pattern;
    std::ofstream(home + "/download.part") << "pack bytes";
  }
  void TearDown() override { std::filesystem::remove_all(home); }

  bool Install(const std::string& url, const std::string& folder) {
    ORV::DownloadManager::Item item;
    item.url = Vantor::CString(View(url.c_str()));
    // The order counts: the name is read back as the first text and the folder as the second.
    AppendSoundPackText(item.clientData, L"Foo");
    AppendSoundPackText(item.clientData, Wide(folder).GetView());
    // An arbitrary value that must come back unchanged, whether the step succeeds or fails.
    float progress = 0.25f;
    const bool installed = PreInstallSoundPack(item, Wide(home + "/download.part"), progress);
    EXPECT_EQ(progress, 0.25f);
    return installed;
  }

  // Both libraries are held for the whole test; members are released in reverse order, so the file
  // library goes before the core.
  Vantor::Reference<Vantor::Object, false> core{&Vantor::AquireLibrary()};
  Vantor::Reference<Vantor::Object, false> files{&Vantor::File::AquireLibrary(Vantor::AquireLibrary())};
  std::string home;
};

TEST_F(SoundPackInstallerTest, TheCopyGoesIntoTheFolderMadeWithItsParents) {
  ASSERT_TRUE(Install("https://host/packs/Foo.sndpak", home + "/a/b/"));
  std::ifstream copied(home + "/a/b/Foo.sndpak");
  std::string text;
  std::getline(copied, text);
  EXPECT_EQ(text, "pack bytes");
}

TEST_F(SoundPackInstallerTest, AFailedCopyFailsTheInstallerStep) {
  // Root writes into a read-only folder all the same; a folder that is a
  // file refuses everyone.
  std::ofstream(home + "/file") << "no folder";
  EXPECT_FALSE(Install("https://host/packs/Foo.sndpak", home + "/file/"));
  // The name is judged before the folder is made, so the folder must not exist afterwards.
  EXPECT_FALSE(Install("https://host/packs/..", home + "/ok/"));
  EXPECT_FALSE(std::filesystem::exists(home + "/ok")) << "a refused name touches nothing";
  // Without a folder there is nowhere to copy to, and the step fails.
  EXPECT_FALSE(Install("https://host/packs/Foo.sndpak", ""));
}

}  // namespace
}  // namespace Plexa::Nimbus
