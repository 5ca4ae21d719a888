/*
 * Exercises the locator that serves a resource's edited copy or linked file out of a settings
 * object, and the free functions that query, discard and save such edits. The store helpers write
 * entries straight into the settings the locator was created over, so a test decides what exists
 * and then looks at what an open returns. The first fixture uses the locator alone, with the IDE
 * off. The second turns the IDE on over those settings, with a resource pool and a client, which
 * the free functions need before they report or change anything. Reloads are deferred to the main
 * timer, so a test has to tick it to see one.
 */
#include "framework/ide/EditedResourceLocator.h"

#include "framework/core/Decoder.h"
#include "framework/core/Dynamic.h"
#include "framework/core/file/FileLocator.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/tests/DiskTest.h"
#include "framework/ide/client/Client.h"
#include "framework/ide/client/GUIAccess.h"
#include "framework/ide/client/Global.h"
#include "framework/system/Files.h"
#include "framework/system/Library.h"
#include "framework/system/linux/App.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace Vantor::IDE::Detail {
namespace {

using Bytes = ObjectOf<Array<unsigned char>>;

// Leaves the IDE off. Everything goes through the one settings object, with no cache in the
// fixture, so an entry stored between two opens counts for the second.
class EditedResourceLocatorTest : public File::Testing::DiskTest {
 protected:
  // The key is the prefix with the name straight behind it, with no separator:
  // L"IDE/Resource/Data" and L"edited.txt" give "IDE/Resource/Dataedited.txt". A slash added here
  // would make a different Key32, and the locator would find nothing.
  void Store(const wchar_t* prefix, WStringView name, ArrayViewOfType<const unsigned char> bytes) {
    WString key{WStringView(prefix)};
    key.Append(name);
    Vantor::Data::Detail::Setter<Array<unsigned char>>::Set(mSettings, Key32(key.GetView()),
                                                            Array<unsigned char>(bytes));
  }
  // The value is the number's eight raw bytes in the machine's own order, not text, so the reader
  // has to copy them back the same way to get 1234 out of 1234.
  void StoreTime(WStringView name, std::uint64_t time) {
    unsigned char bytes[8];
    std::memcpy(bytes, &time, sizeof bytes);
    Store(L"IDE/Resource/Time", name, {bytes, 8});
  }
  // A link is a packed WString, unlike a copy, whose bytes are stored as they are. Storing the
  // bare characters would not be the form the packer writes.
  void StoreLink(WStringView name, WStringView path) {
    Array<unsigned char> packed;
    Vantor::Data::Detail::Packer<WString>::Pack(path, packed);
    Store(L"IDE/Resource/Path", name, packed);
  }

  // What one open left behind. Path and time are in it because the locator may change both through
  // its reference parameters.
  struct Opened {
    bool served = false;
    std::wstring path;
    std::string content;
    std::uint64_t time = 0;
  };

  // Opens name through the locator directly, with no file system between. The time starts at 99, a
  // value no entry here holds, so a refusal that leaves it alone (99) can be told from a copy
  // served without a time (0).
  Opened Open(const wchar_t* name) {
    Opened opened;
    WString path{WStringView(name)};
    File::InStream stream;
    opened.time = 99;
    opened.served = mLocator->OnOpen(path, stream, opened.time);
    opened.path = Text(path);
    // A refused open leaves the stream as it was constructed, and the tests then expect empty
    // content, so the read needs no branch on served.
    std::string content(static_cast<std::size_t>(stream.remaining), '\0');
    stream.Read(content.data(), static_cast<unsigned int>(content.size()));
    opened.content = content;
    return opened;
  }

  // Declared before the locator, which is built from it: members are constructed in this order and
  // destroyed in reverse, so the settings outlive their reader.
  Data::Dynamic mSettings;
  Reference<File::FileSystem::Locator> mLocator{CreateEditedResourceLocator(mSettings)};
};

TEST_F(EditedResourceLocatorTest, ServesEditedCopiesAndLinkedFiles) {
  WriteNative(Native("linked.txt"), "from the linked file");
  // A linked file is expected to report its own stamp from disk, so the value is read here rather
  // than written into the table.
  std::uint64_t linkedTime = 0;
  ASSERT_TRUE(System::GetFileStamp(Path("linked.txt"), linkedTime));

  Store(L"IDE/Resource/Data", WStringView(L"edited.txt"), Bytes("edited copy"));
  StoreTime(WStringView(L"edited.txt"), 1234);
  Store(L"IDE/Resource/Data", WStringView(L"untimed.txt"), Bytes("no time"));
  Store(L"IDE/Resource/Data", WStringView(L"empty.txt"), Bytes(""));
  StoreLink(WStringView(L"linked-only.txt"), Path("linked.txt"));
  Store(L"IDE/Resource/Data", WStringView(L"both.txt"), Bytes("copy wins"));
  StoreLink(WStringView(L"both.txt"), Path("linked.txt"));
  // The target is never created. A link alone does not make a resource served; its file has to
  // open as well.
  StoreLink(WStringView(L"dangling.txt"), Path("missing.txt"));

  // The rows to compare are the last four. With a link only, the content and stamp come from the
  // file but the path stays the resource's name. With both entries, the copy's bytes win while the
  // path becomes the link's, and the time is 0 because no time entry was stored. The two refusals
  // leave the path and the 99 untouched.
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
  // The name has 10 wide characters but 12 UTF-8 bytes, since each U+00E9 becomes the two bytes C3
  // A9. A key taken over the one therefore differs from a key taken over the other.
  const wchar_t name[] = L"r\u00e9sum\u00e9.txt";
  Store(L"IDE/Resource/Data", WStringView(name), Bytes("wide key"));
  EXPECT_TRUE(Open(name).served);

  // Without this the wide entry would still answer, and the second half would show nothing about
  // the UTF-8 key.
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
  // The address asks for a WStringView under an empty key, and the answer is written through the
  // pointer, so the variable must have exactly that type.
  mLocator->OnGetProperty2(Address::Of<WStringView>(Key32()), &name);
  EXPECT_EQ(Text(name), L"IDE");
}

TEST_F(EditedResourceLocatorTest, AttachedLastItIsAskedBeforePlainFiles) {
  WriteNative(Native("sheet.txt"), "on disk");
  // The entry is named by the file's full path, so the edited copy and the plain file both answer
  // to the same name and only the order of asking decides.
  Store(L"IDE/Resource/Data", Path("sheet.txt"), Bytes("edited"));
  Reference<File::FileSystem> files = File::FileSystem::Create(true);
  File::FileSystem::Lock lock(*files);
  File::CreateStandardLocator()->Attach(lock, true);
  mLocator->Attach(lock, true);
  WString path = Path("sheet.txt");
  std::uint64_t time = 0;
  Key32 key;
  File::InStream stream = files->Open(lock, path, time, key);
  // The key tells which locator served the stream; the content check below confirms it from the
  // bytes.
  EXPECT_EQ(key, Key32("IDE"));
  std::string content(static_cast<std::size_t>(stream.remaining), '\0');
  stream.Read(content.data(), static_cast<unsigned int>(content.size()));
  EXPECT_EQ(content, "edited");
  // The locator belongs to the fixture and outlives the file system made in this test, so it is
  // taken off while that file system and its lock still exist.
  mLocator->Detach(lock);
}

/// A desktop for the reload pass, with a bracket that does nothing.
class AlwaysDesktop final : public GUIAccess {
 public:
  bool HasDesktop() const noexcept override { return true; }
  void BeginAccess() override {}
  void EndAccess() override {}
  bool IsStyleSheet(const Object&) const noexcept override { return false; }
};

/// Answers the save chooser with a path of the test's and writes the calls down.
class RecordingPanel final : public GLX::FilePanel {
 public:
  // Owned strings, because the views handed to the chooser need not live longer than the call.
  struct Call {
    std::wstring title, type, folder, name;
  };

  // An answer left empty stands for a dismissed dialog; a test gets that by not setting one.
  WString ChooseSave(WStringView title, WStringView type, WStringView folder, WStringView name) override {
    calls.push_back({Text(title), Text(type), Text(folder), Text(name)});
    return WString(WStringView(answer.c_str()));
  }
  WString ChooseOpen(WStringView, ArrayViewOfType<const WString>, WStringView, WStringView) override {
    return WString();
  }
  WString ChooseFolder(WStringView, WStringView) override { return WString(); }
  bool MayReplace(WStringView, WStringView) override { return true; }

  // Built from pointer and size, so the view needs no terminating zero.
  static std::wstring Text(WStringView text) { return std::wstring(text.GetData(), text.GetSize()); }

  std::wstring answer;
  std::vector<Call> calls;
};

/// The IDE on over the test's settings and a pool that asks the edited
/// resources first, then plain files, as the shell's does.
class EditedResourceTest : public EditedResourceLocatorTest {
 protected:
  // The GUI access is installed and the locators attached before the client exists, because
  // creating the client asks for a reload pass, which the tick at the end runs. Taking that pass
  // here keeps it from being counted in a test that watches for reloads.
  void SetUp() override {
    mApp.Retain();
    mSaved = &GUIAccess::Install(mGui);
    {
      // The braces release the file system's lock before the IDE is enabled. The edited locator
      // goes on after the standard one, as the later one is asked first.
      const File::FileSystem::Lock lock(mPool->GetFileSystem());
      File::CreateStandardLocator()->Attach(lock, true);
      mLocator->Attach(lock, true);
    }
    mGlobal = &Global::Enable(mSettings, *mPool, WStringView());
    mClient = Client::Create(*mGlobal, WStringView());
    // The pass the client's creation asked for.
    System::TickMainTimer();
  }
  // Undoes the setup, beginning with the client. The previous GUI access must come back because
  // the installed one is a member and dies with the fixture.
  void TearDown() override {
    mClient = Reference<Client>();
    {
      const File::FileSystem::Lock lock(mPool->GetFileSystem());
      mLocator->Detach(lock);
    }
    GUIAccess::Install(*mSaved);
    mApp.Release();
    // The environment belongs to the whole process, so the variable would otherwise carry over
    // into later tests.
    unsetenv("KERF_FOLDER_DESKTOP");
  }

  bool HasEntry(const wchar_t* prefix, WStringView name) {
    WString key{WStringView(prefix)};
    key.Append(name);
    return Vantor::Data::Detail::Setter<Array<unsigned char>>::Find(
        mSettings, Address::Of<ObjectOf<Array<unsigned char>>>(Key32(key.GetView())));
  }
  /// The pooled text of name, retrieved through the file system.
  Reference<ObjectOf<std::string>> Retrieve(WStringView name) {
    const File::FileSystem::Lock lock(mPool->GetFileSystem());
    // The cast at the end is valid because this loader makes nothing but ObjectOf<std::string>.
    // The returned reference is built before the lock goes, since locals are destroyed only after
    // the return value is initialised.
    File::ResourcePool::Token& token =
        mPool->RetrieveToken(lock,
                             [](File::ResourcePool::Token&, File::InStream& stream) {
                               std::string content(static_cast<std::size_t>(stream.remaining), '\0');
                               stream.Read(content.data(), static_cast<unsigned int>(content.size()));
                               return Reference<Object>(new (Vantor::Heap{}) ObjectOf<std::string>(content));
                             },
                             kTextType, name, {});
    return Reference<ObjectOf<std::string>>(static_cast<ObjectOf<std::string>*>(token.object.Get()));
  }

  static constexpr unsigned int kTextType = 7;

  /// The platform library's desktop folder is the test's "Desktop".
  bool UseOwnDesktop() const {
    std::filesystem::create_directories(Native("Desktop"));
    return setenv("KERF_FOLDER_DESKTOP", Native("Desktop").c_str(), 1) == 0;
  }

  // A member only for the sake of its initialiser: it stands before mApp, so the variable is set
  // before the App is acquired.
  const bool mOwnDesktop = UseOwnDesktop();
  System::Linux::App& mApp = System::Linux::App::Aquire();
  AlwaysDesktop mGui;
  GUIAccess* mSaved = nullptr;
  Reference<File::ResourcePool> mPool{File::ResourcePool::Create("Edited", *File::FileSystem::Create(true))};
  Reference<Client> mClient;
  Global* mGlobal = nullptr;
};

TEST_F(EditedResourceTest, AZeroByteCopyIsNoEditButIsStillServed) {
  Store(L"IDE/Resource/Data", WStringView(L"empty.txt"), Bytes(""));
  Store(L"IDE/Resource/Data", WStringView(L"edited.txt"), Bytes("x"));
  EXPECT_FALSE(HasEditedResource(WStringView(L"empty.txt")));
  EXPECT_TRUE(Open(L"empty.txt").served);
  EXPECT_TRUE(HasEditedResource(WStringView(L"edited.txt")));
  EXPECT_FALSE(HasEditedResource(WStringView(L"unknown.txt")));
}

TEST_F(EditedResourceTest, TheLocalPathIsTheLinkElseTheName) {
  // No such file is created: the local path is the link's stored text, given back without looking
  // at the disk.
  StoreLink(WStringView(L"linked.txt"), WStringView(L"/home/user/linked.txt"));
  Store(L"IDE/Resource/Data", WStringView(L"copy.txt"), Bytes("copy"));
  EXPECT_EQ(Text(GetResourceLocalPath(WStringView(L"linked.txt"))), L"/home/user/linked.txt");
  EXPECT_EQ(Text(GetResourceLocalPath(WStringView(L"copy.txt"))), L"copy.txt") << "a copy is no link";
  EXPECT_EQ(Text(GetResourceLocalPath(WStringView(L"plain.txt"))), L"plain.txt");
}

TEST_F(EditedResourceTest, DiscardingRemovesTheEntriesAndTheNextTickReloadsFromDisk) {
  WriteNative(Native("sheet.txt"), "on disk");
  const WString name = Path("sheet.txt");
  Store(L"IDE/Resource/Data", name, Bytes("edited"));
  StoreTime(name, 1234);
  // The link leads back to the same file, so all three kinds of entry exist without changing which
  // file is meant.
  StoreLink(name, name);
  // Retrieved before the listener exists, so this first load is not among the paths it collects.
  Reference<ObjectOf<std::string>> held = Retrieve(name);
  ASSERT_EQ(held->GetValue(), "edited");
  std::vector<std::wstring> located;
  File::ResourcePool::Listener listener(*mPool,
                                        [&](File::ResourcePoolNotification kind, WStringView path, WStringView) {
                                          if (kind == File::kLocated) located.push_back(Text(path));
                                        });

  // Only the settings change at this point. The pooled text is replaced by the pass that the next
  // tick runs.
  DiscardEditedResource(name);

  for (const wchar_t* prefix : {L"IDE/Resource/Data", L"IDE/Resource/Time", L"IDE/Resource/Path"})
    EXPECT_FALSE(HasEntry(prefix, name)) << Text(WStringView(prefix));
  EXPECT_TRUE(located.empty()) << "nothing reloads before the tick";
  System::TickMainTimer();
  EXPECT_EQ(located, (std::vector<std::wstring>{Text(name)})) << "the next tick ran a pass";
  EXPECT_EQ(Retrieve(name)->GetValue(), "on disk");
}

TEST_F(EditedResourceTest, ANameAboveU007FIsKeyedOverItsWideCharacters) {
  const WStringView name(L"r\u00e9sum\u00e9.txt");
  Store(L"IDE/Resource/Data", name, Bytes("wide key"));
  StoreLink(name, WStringView(L"/linked/r\u00e9sum\u00e9.txt"));
  EXPECT_TRUE(HasEditedResource(name));
  EXPECT_EQ(Text(GetResourceLocalPath(name)), L"/linked/r\u00e9sum\u00e9.txt");
  DiscardEditedResource(name);
  EXPECT_FALSE(HasEditedResource(name));
  // An empty store also rules out an entry left under some other spelling of the key, which a
  // lookup by name would miss.
  EXPECT_TRUE(mSettings.GetEntries().Empty()) << "every entry of the name went";
}

// Were the dialog to remember its folder under the link's key, the locator
// would serve that folder as the resource's file from then on. A save used
// to leave the link as it was: the saved file lay where the program never
// read it, and nothing said so.
TEST_F(EditedResourceTest, ASaveWritesTheChosenFileLinksItAndRemembersItsFolderApart) {
  const WStringView name(L"styles.txt");
  // The resource starts out linked elsewhere, so the checks below show that the save moves the
  // link, not merely that it makes one.
  StoreLink(name, Path("linked.txt"));
  WriteNative(Native("linked.txt"), "the linked file");
  RecordingPanel panel;
  panel.answer = Text(Path("out.txt"));

  Store(L"IDE/Resource/Data", name, Bytes("an edited copy"));
  SaveResource(name, Bytes("saved bytes"), panel);

  EXPECT_EQ(ReadNative(Native("out.txt")), "saved bytes");
  EXPECT_FALSE(HasEditedResource(name)) << "the file holds the edit now";
  ASSERT_EQ(panel.calls.size(), 1u);
  EXPECT_EQ(panel.calls[0].title, L"Save");
  EXPECT_EQ(panel.calls[0].type, L"txt");
  EXPECT_EQ(panel.calls[0].name, L"styles.txt");
  EXPECT_EQ(panel.calls[0].folder, Text(Path("Desktop/"))) << "no folder remembered yet";
  EXPECT_EQ(Text(GetResourceLocalPath(name)), Text(Path("out.txt"))) << "the resource is read where it went";
  EXPECT_EQ(Open(L"styles.txt").content, "saved bytes");

  panel.answer = Text(Path("again.txt"));
  SaveResource(name, Bytes("again"), panel);
  ASSERT_EQ(panel.calls.size(), 2u);
  // The first save went to out.txt in the test's folder, so the second chooser opens there and no
  // longer on Desktop.
  EXPECT_EQ(panel.calls[1].folder, Text(Folder())) << "the folder of the last save, under its own key";
  EXPECT_EQ(ReadNative(Native("again.txt")), "again");
}

TEST_F(EditedResourceTest, ADismissedSaveWritesAndRemembersNothing) {
  // The panel's answer stays empty, so the chooser is asked once and gives no path. Neither a link
  // nor a folder may be stored then.
  RecordingPanel panel;
  SaveResource(WStringView(L"styles.txt"), Bytes("unsaved"), panel);
  EXPECT_EQ(panel.calls.size(), 1u);
  EXPECT_TRUE(mSettings.GetEntries().Empty());
}

TEST_F(EditedResourceTest, ASaveThatCannotWriteLinksNothing) {
  RecordingPanel panel;
  // The folder is never created, so the write fails after a path was chosen. A link stored
  // regardless would point the resource at a file that does not exist.
  panel.answer = Text(Path("missing folder/out.txt"));
  SaveResource(WStringView(L"styles.txt"), Bytes("unsaved"), panel);
  EXPECT_EQ(Text(GetResourceLocalPath(WStringView(L"styles.txt"))), L"styles.txt");
  EXPECT_FALSE(Open(L"styles.txt").served);
}

TEST_F(EditedResourceLocatorTest, WhileTheIDEIsOffNothingIsEditedAndNothingIsSaved) {
  Store(L"IDE/Resource/Data", WStringView(L"edited.txt"), Bytes("x"));
  // Were the IDE still on from another test in the same process, the checks below would mean
  // nothing, so the test stops here.
  ASSERT_FALSE(Global::IsEnabled());
  EXPECT_FALSE(HasEditedResource(WStringView(L"edited.txt")));
  EXPECT_EQ(Text(GetResourceLocalPath(WStringView(L"edited.txt"))), L"edited.txt");
  // Does nothing while the IDE is off; the final open, which still finds the copy, shows that the
  // entry stayed.
  DiscardEditedResource(WStringView(L"edited.txt"));
  RecordingPanel panel;
  SaveResource(WStringView(L"edited.txt"), Bytes("x"), panel);
  EXPECT_TRUE(panel.calls.empty());
  EXPECT_TRUE(Open(L"edited.txt").served) << "the locator serves the copy all the same";
}

}  // namespace
}  // namespace Vantor::IDE::Detail
