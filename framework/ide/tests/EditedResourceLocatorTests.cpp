#include "framework/ide/EditedResourceLocator.h"

#include "framework/core/Decoder.h"
#include "framework/core/Dynamic.h"
#include "framework/core/file/FileLocator.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/tests/DiskTest.h"
#include "framework/system/Files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace Vantor::IDE::Detail {
namespace {

using Bytes = ObjectOf<Array<unsigned char>>;

class EditedResourceLocatorTest : public File::Testing::DiskTest {
 protected:
  void Store(const wchar_t* prefix, WStringView name, ArrayViewOfType<const unsigned char> bytes) {
    WString key{WStringView(prefix)};
    key.Append(name);
    Vantor::Data::Detail::Setter<Array<unsigned char>>::Set(mSettings, Key32(key.GetView()),
                                                            Array<unsigned char>(bytes));
  }
  void StoreTime(WStringView name, std::uint64_t time) {
    unsigned char bytes[8];
    std::memcpy(bytes, &time, sizeof bytes);
    Store(L"IDE/Resource/Time", name, {bytes, 8});
  }
  void StoreLink(WStringView name, WStringView path) {
    Array<unsigned char> packed;
    Vantor::Data::Detail::Packer<WString>::Pack(path, packed);
    Store(L"IDE/Resource/Path", name, packed);
  }

  struct Opened {
    bool served = false;
    std::wstring path;
    std::string content;
    std::uint64_t time = 0;
  };

  Opened Open(const wchar_t* name) {
    Opened opened;
    WString path{WStringView(name)};
    File::InStream stream;
    opened.time = 99;
    opened.served = mLocator->OnOpen(path, stream, opened.time);
    opened.path = Text(path);
    std::string content(static_cast<std::size_t>(stream.remaining), '\0');
    stream.Read(content.data(), static_cast<unsigned int>(content.size()));
    opened.content = content;
    return opened;
  }

  Data::Dynamic mSettings;
  Reference<File::FileSystem::Locator> mLocator{CreateEditedResourceLocator(mSettings)};
};

TEST_F(EditedResourceLocatorTest, ServesEditedCopiesAndLinkedFiles) {
  WriteNative(Native("linked.txt"), "from the linked file");
  std::uint64_t linkedTime = 0;
  ASSERT_TRUE(System::GetFileTime(Path("linked.txt"), linkedTime));

  Store(L"IDE/Resource/Data", WStringView(L"edited.txt"), Bytes("edited copy"));
  StoreTime(WStringView(L"edited.txt"), 1234);
  Store(L"IDE/Resource/Data", WStringView(L"untimed.txt"), Bytes("no time"));
  Store(L"IDE/Resource/Data", WStringView(L"empty.txt"), Bytes(""));
  StoreLink(WStringView(L"linked-only.txt"), Path("linked.txt"));
  Store(L"IDE/Resource/Data", WStringView(L"both.txt"), Bytes("copy wins"));
  StoreLink(WStringView(L"both.txt"), Path("linked.txt"));
  StoreLink(WStringView(L"dangling.txt"), Path("missing.txt"));

  const struct {
    const wchar_t* name;
    bool served;
    std::wstring path;
    std::string content;
    std::uint64_t time;
  } cases[] = {
      {L"edited.txt", true, L"edited.txt", "edited copy", 1234},
      {L"untimed.txt", true, L"untimed.txt", "no time", 0},
      {L"empty.txt", true, L"empty.txt", "", 0},
      {L"linked-only.txt", true, L"linked-only.txt", "from the linked file", linkedTime},
      {L"both.txt", true, Text(Path("linked.txt")), "copy wins", 0},
      {L"dangling.txt", false, L"dangling.txt", "", 99},
      {L"unknown.txt", false, L"unknown.txt", "", 99},
  };
  for (const auto& expected : cases) {
    const Opened opened = Open(expected.name);
    EXPECT_EQ(opened.served, expected.served) << expected.name;
    EXPECT_EQ(opened.path, expected.path);
    EXPECT_EQ(opened.content, expected.content);
    EXPECT_EQ(opened.time, expected.time);
  }
}

// Keys are taken over the 32-bit characters of the name, not its UTF-8 bytes.
TEST_F(EditedResourceLocatorTest, KeysAreTakenOverWideCharacters) {
  const wchar_t name[] = L"r\u00e9sum\u00e9.txt";
  Store(L"IDE/Resource/Data", WStringView(name), Bytes("wide key"));
  EXPECT_TRUE(Open(name).served);

  mSettings.Clear();
  CString utf8("IDE/Resource/Data");
  utf8.Append(CStringView("r\xc3\xa9sum\xc3\xa9.txt"));
  Vantor::Data::Detail::Setter<Array<unsigned char>>::Set(mSettings, Key32(utf8.GetView()),
                                                          Array<unsigned char>(Bytes("utf-8 key")));
  EXPECT_FALSE(Open(name).served);
}

TEST_F(EditedResourceLocatorTest, NamesItselfIDE) {
  EXPECT_EQ(mLocator->GetKey(), Key32("IDE"));
  WStringView name;
  mLocator->OnGetProperty2(Address::Of<WStringView>(Key32()), &name);
  EXPECT_EQ(Text(name), L"IDE");
}

TEST_F(EditedResourceLocatorTest, AttachedLastItIsAskedBeforePlainFiles) {
  WriteNative(Native("sheet.txt"), "on disk");
  Store(L"IDE/Resource/Data", Path("sheet.txt"), Bytes("edited"));
  Reference<File::FileSystem> files = File::FileSystem::Create(true);
  File::FileSystem::Lock lock(*files);
  File::CreateStandardLocator()->Attach(lock, true);
  mLocator->Attach(lock, true);
  WString path = Path("sheet.txt");
  std::uint64_t time = 0;
  Key32 key;
  File::InStream stream = files->Open(lock, path, time, key);
  EXPECT_EQ(key, Key32("IDE"));
  std::string content(static_cast<std::size_t>(stream.remaining), '\0');
  stream.Read(content.data(), static_cast<unsigned int>(content.size()));
  EXPECT_EQ(content, "edited");
  mLocator->Detach(lock);
}

}  // namespace
}  // namespace Vantor::IDE::Detail
