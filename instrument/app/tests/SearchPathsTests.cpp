/*
 * Checks which locators the shell's file system asks for a file, in which order, and what causes
 * that list to be rebuilt. LocatorEntries walks the live list and turns it into labels with keys,
 * and the tests compare these with the expected sequence or read a file to see which source
 * answers. The fixture's tests write folders and packs under a root of their own, open instances,
 * then change folders, packs or class records. An instance has to be open before the list is read,
 * because the state behind it exists only from the first instance to the last.
 */
#include "instrument/app/GlobalImpl.h"

#include "audio/dsp/Sample.h"
#include "services/nimbus/Locator.h"
#include "services/nimbus/Sample.h"
#include "services/nimbus/SampleInfo.h"

#include "framework/core/Encoder.h"
#include "framework/core/file/FileLocator.h"
#include "framework/ide/EditedResourceLocator.h"
#include "instrument/app/Folders.h"
#include "instrument/app/InstalledSoundPacks.h"
#include "instrument/app/tests/AppTesting.h"
#include "shell/GlobalSettings.h"
#include "shell/Library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace Plexa {
namespace {

using Testing::Narrow;
using Testing::ReadThrough;
using Testing::TestInstance;
using Testing::WriteFile;
using Vantor::Array;
using Vantor::WString;
using Vantor::File::FileSystem;

struct LocatorEntry {
  std::string kind;
  /// A search path's id, else the locator's key.
  Vantor::Key32 key;
};

/// What each locator of the list is, in the order the file system asks
/// them: the shell's three by name, the online client's as "cloud", packs by
/// theirs, search paths by folder.
std::vector<LocatorEntry> LocatorEntries() {
  std::vector<LocatorEntry> entries;
  ORV::Library& library = *ORV::global;
  FileSystem& fileSystem = library.GetFileSystem();
  // Held for the whole walk so that the linked list can't change under the loop. The entries are
  // copies, so callers can use them after the lock is released.
  const FileSystem::Lock lock(fileSystem);
  for (FileSystem::Locator* at = fileSystem.GetList().GetFirst(); at; at = at->GetNext()) {
    // The shell's own locators are told apart by address, so these comparisons come before the
    // tests by type.
    if (at == &library.GetEditedResourceLocator()) {
      entries.push_back({"edited", at->GetKey()});
    } else if (at == &library.GetStandardLocator()) {
      entries.push_back({"plain", at->GetKey()});
    } else if (at == &library.GetResourceLocator()) {
      entries.push_back({"embedded", at->GetKey()});
    } else if (at->IsA<Nimbus::Locator>()) {
      entries.push_back({"cloud", at->GetKey()});
    } else if (const auto* pack = Vantor::Cast<SoundPack>(at)) {
      entries.push_back({"pack " + Narrow(pack->GetName().GetView()), at->GetKey()});
    } else {
      // The cast is unchecked: whatever reaches this branch is taken to be a search path. A new
      // kind of locator needs its own branch above this one.
      const auto& path = static_cast<const Vantor::File::SearchPath&>(*at);
      entries.push_back({Narrow(path.GetFolder().GetView()), path.GetId()});
    }
  }
  return entries;
}

std::vector<std::string> Locators() {
  std::vector<std::string> kinds;
  for (const LocatorEntry& entry : LocatorEntries()) kinds.push_back(entry.kind);
  return kinds;
}

class SearchPathsTest : public Testing::AppTest {
 protected:
  /// A pack "[name]/" holding file.
  std::string MakeNamedPack(const std::string& name, const std::string& file, const std::string& content) {
    // With name "Order", file "x.txt" and content "pack", the files part becomes {"[Order]/x.txt":
    // "text:pack"}, and the entry reads back as "pack". Nothing is escaped, so a quote or
    // backslash in an argument would break the JSON.
    const std::string path = mRoot + "/" + name + ".sndpak";
    MakePack(path, R"({"meta": [[3633349597, "wide", "[)" + name + R"(]/"], [2089386022, "wide", ")" + name +
                       R"("]], "files": {"[)" + name + "]/" + file + R"(": "text:)" + content + "\"}}");
    return path;
  }
  Vantor::File::PropertySet& Settings() { return ORV::global->GetSettings(); }
};

TEST_F(SearchPathsTest, TheFirstInstanceBuildsTheListInItsAskingOrder) {
  OpenInstance();
  EXPECT_EQ(Rebuilds(), 1u);
  EXPECT_FALSE(g_pathschanged);
  // No folder list has been stored here, so the desktop and the documents stand in as user
  // folders. Storing a list replaces both, as the later tests show.
  EXPECT_EQ(Locators(),
            (std::vector<std::string>{"edited", "plain", "cloud", FactoryFolder(), Desktop(), Documents(), "embedded"}))
      << "the desktop before the documents, both after the factory folder";
  const std::vector<LocatorEntry> entries = LocatorEntries();
  EXPECT_EQ(entries[2].key, Vantor::Key32("Nimbus")) << "the online client's cloud paths";
  EXPECT_EQ(entries[3].key, Vantor::Key32("Kerf")) << "a factory folder's id is its product's name";
  EXPECT_EQ(entries[4].key, Vantor::Key32()) << "user folders have the empty id";
}

TEST_F(SearchPathsTest, ANotificationWithTheFlagClearChangesAndLogsNothing) {
  OpenInstance();
  const std::vector<std::string> before = Locators();
  // An equal list alone could not tell a skipped rebuild from one that produced the same result,
  // so the size of the log is compared as well.
  const size_t logged = Logged().size();
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  Settings().Encode(encoder);
  GlobalImpl::Aquire().RebuildPaths(2);
  EXPECT_EQ(Logged().size(), logged);
  EXPECT_EQ(Locators(), before);
}

TEST_F(SearchPathsTest, OneNameIsFoundInTheOrderOfPacksRegisteredFactoryAndUserFolders) {
  OpenInstance();
  const std::string user = mRoot + "/user/";
  const std::string registered = mRoot + "/registered/";
  // False selects the user folders that are searched for files; true selects the plug-in folders,
  // which don't enter the list.
  SetUserFolders(Settings(), false, Array<WString>{ShellTest::Wide(user)}.GetView());
  // A search path finds "[Order]/x.txt" as its tail "x.txt" in its folder.
  WriteFile(user + "x.txt", "user");
  WriteFile(FactoryFolder() + "x.txt", "factory");
  WriteFile(registered + "x.txt", "registered");
  const std::string pack = MakeNamedPack("Order", "x.txt", "pack");
  GlobalImpl::Aquire().RegisterSearchPath(ShellTest::Wide(registered).GetView(), Vantor::Key32("Extra"));
  InstallSoundPack(ShellTest::Wide(pack).GetView());
  EXPECT_EQ(Locators(),
            (std::vector<std::string>{"edited", "plain", "cloud", "pack Order", registered, FactoryFolder(), user, "embedded"}));
  const WString name(L"[Order]/x.txt");
  EXPECT_EQ(ReadThrough(GetFileSystem(), name.GetView()), "pack");
  // A pack whose file is gone is skipped at the next rebuild and stays installed.
  std::filesystem::remove(pack);
  // Folder and key are the same as before, so this call serves only to force a rebuild, which is
  // when the missing pack is noticed.
  GlobalImpl::Aquire().RegisterSearchPath(ShellTest::Wide(registered).GetView(), Vantor::Key32("Extra"));
  EXPECT_TRUE(GetSoundPacks().Empty());
  // The two lists differ on purpose: GetSoundPacks holds the packs attached by the last rebuild,
  // while the installed list still keeps the one whose file is gone.
  EXPECT_EQ(GetInstalledSoundPacks().GetSize(), 1u);
  EXPECT_EQ(ReadThrough(GetFileSystem(), name.GetView()), "registered");
  // Each removal uncovers the next source in line. No rebuild is requested in between, since the
  // folders stay in the list and only their files go.
  std::filesystem::remove(registered + "x.txt");
  EXPECT_EQ(ReadThrough(GetFileSystem(), name.GetView()), "factory");
  std::filesystem::remove(FactoryFolder() + "x.txt");
  EXPECT_EQ(ReadThrough(GetFileSystem(), name.GetView()), "user");
}

TEST_F(SearchPathsTest, RegisteringAFolderAgainKeepsOneEntryWithTheNewKeyAndRebuildsEachTime) {
  OpenInstance();
  const WString folder = ShellTest::Wide(mRoot + "/again/");
  GlobalImpl::Aquire().RegisterSearchPath(folder.GetView(), Vantor::Key32("One"));
  GlobalImpl::Aquire().RegisterSearchPath(folder.GetView(), Vantor::Key32("Two"));
  // One rebuild from opening the instance and one from each of the two registrations, even though
  // the second adds no folder.
  EXPECT_EQ(Rebuilds(), 3u);
  std::vector<Vantor::Key32> keys;
  for (const LocatorEntry& entry : LocatorEntries())
    if (entry.kind == mRoot + "/again/") keys.push_back(entry.key);
  EXPECT_EQ(keys, (std::vector<Vantor::Key32>{Vantor::Key32("Two")}));
}

TEST_F(SearchPathsTest, RegisteredPathsAreAskedInReverseFolderOrder) {
  OpenInstance();
  // Registered as b, a, c so that the expected c, b, a matches neither this order nor its reverse,
  // which leaves sorting by folder as the explanation.
  for (const char* name : {"/b/", "/a/", "/c/"})
    GlobalImpl::Aquire().RegisterSearchPath(ShellTest::Wide(mRoot + name).GetView(), Vantor::Key32());
  const std::vector<std::string> locators = Locators();
  // Offset 3 skips "edited", "plain" and "cloud"; registered paths follow directly because no pack
  // is installed.
  EXPECT_EQ(std::vector<std::string>(locators.begin() + 3, locators.begin() + 6),
            (std::vector<std::string>{mRoot + "/c/", mRoot + "/b/", mRoot + "/a/"}));
}

TEST_F(SearchPathsTest, PacksAreAttachedInNameOrderAndAskedInReverse) {
  OpenInstance();
  InstallSoundPack(ShellTest::Wide(MakeNamedPack("Beta", "x", "b")).GetView());
  InstallSoundPack(ShellTest::Wide(MakeNamedPack("Alpha", "x", "a")).GetView());
  const Array<Vantor::Reference<SoundPack>> packs = GetSoundPacks();
  // Ends the test on a wrong count, so the two index reads below can't go out of range.
  ASSERT_EQ(packs.GetSize(), 2u);
  EXPECT_EQ(Narrow(packs[0]->GetName().GetView()), "Alpha");
  EXPECT_EQ(Narrow(packs[1]->GetName().GetView()), "Beta");
  const std::vector<std::string> locators = Locators();
  EXPECT_EQ(std::vector<std::string>(locators.begin() + 3, locators.begin() + 5),
            (std::vector<std::string>{"pack Beta", "pack Alpha"}));
}

TEST_F(SearchPathsTest, TheStateLivesFromTheFirstInstanceToTheLastAndIsBuiltAgainAfter) {
  EXPECT_FALSE(GlobalImpl::Exists());
  EXPECT_TRUE(GetSoundPacks().Empty()) << "no instance, no packs";
  TestInstance& first = OpenInstance();
  TestInstance& second = OpenInstance();
  EXPECT_EQ(&first.GetGlobal(), &second.GetGlobal());
  EXPECT_EQ(Rebuilds(), 1u);
  const std::string user = mRoot + "/user/";
  SetUserFolders(Settings(), false, Array<WString>{ShellTest::Wide(user)}.GetView());
  WriteFile(user + "a.txt", "user file");
  CloseInstances();
  EXPECT_FALSE(GlobalImpl::Exists());
  // The next state's first rebuild used to be skipped: the flag was clear.
  OpenInstance();
  // The count carries on across states: one for the first instance, none for the second, one for
  // storing the user folders, and one for the instance opened after the close.
  EXPECT_EQ(Rebuilds(), 3u);
  // The folder list was stored under the previous state, so finding the file shows that the
  // setting outlasted it. The 5 is the length of the name without its terminator.
  EXPECT_EQ(ReadThrough(GetFileSystem(), Vantor::WStringView(L"a.txt", 5)), "user file");
}

TEST_F(SearchPathsTest, StoringTheFolderListsRebuildsWithTheNewList) {
  OpenInstance();
  const std::string user = mRoot + "/new/";
  WriteFile(user + "n.txt", "new");
  SetUserFolders(Settings(), false, Array<WString>{ShellTest::Wide(user)}.GetView());
  // No other call comes between storing the list and this read, so storing alone must have brought
  // the folder into the search.
  EXPECT_EQ(ReadThrough(GetFileSystem(), Vantor::WStringView(L"n.txt", 5)), "new");
  SetUserFolders(Settings(), true, Array<WString>{ShellTest::Wide(mRoot + "/plugins/")}.GetView());
  EXPECT_EQ(Locators(), (std::vector<std::string>{"edited", "plain", "cloud", FactoryFolder(), user, "embedded"}))
      << "plug-in folders are no search paths";
}

// The state's construction, step by step.

TEST_F(SearchPathsTest, TheStateHoldsTheNetworkLibraryFromTheFirstInstanceToTheLast) {
  // If the pointer were already set here, the later non-null check would prove nothing about the
  // instance, so the test stops at once.
  ASSERT_EQ(Nodal::kAsReal, nullptr) << "no network library before the first instance";
  OpenInstance();
  OpenInstance();
  EXPECT_NE(Nodal::kAsReal, nullptr);
  CloseInstances();
  EXPECT_EQ(Nodal::kAsReal, nullptr) << "heap-owned: gone with the last instance";
}

TEST_F(SearchPathsTest, SamplesAreClientSamplesOpenedThroughTheShellsFileSystem) {
  OpenInstance();
  const std::string user = mRoot + "/user/";
  std::filesystem::create_directories(user);
  // Needs the sox command on the machine. It writes 0.01 seconds at 48000 frames per second, which
  // gives the 480 frames expected below.
  ORV::Testing::RunTool("sox -n -r 48000 -c 2 -b 16 '" + user + "tone.wav' synth 0.01 sine 440");
  SetUserFolders(Settings(), false, Array<WString>{ShellTest::Wide(user)}.GetView());
  // Found by its name alone: only the user folder's search path knows it.
  const Vantor::Reference<DSP::Sample> sample = DSP::Sample::Retrieve(Vantor::WStringView(L"tone.wav", 8));
  EXPECT_FALSE(sample->IsMissing());
  EXPECT_EQ(sample->GetFrames(), 480u);
  // Retrieve is called on the base class, yet the object it hands back is the online client's
  // subclass.
  EXPECT_TRUE(sample->IsA<Nimbus::Sample>());
}

TEST_F(SearchPathsTest, TheNullSampleKeepsOneInformationAt120BeatsPerMinute) {
  OpenInstance();
  DSP::Sample& null = *Vantor::Detail::NullOf<DSP::Sample>();
  const Vantor::Reference<Nimbus::SampleInfo> info = Nimbus::GetSampleInfo(null);
  EXPECT_FLOAT_EQ(info->tempo, 120.0f);
  // The reference in info keeps the first object alive, so its address can't be reused and equal
  // pointers mean the same object.
  EXPECT_EQ(Nimbus::GetSampleInfo(null).Get(), info.Get()) << "attached, not made anew";
}

TEST_F(SearchPathsTest, EveryClassRecordWithAnIdGetsAProductRecordAndAFactoryFolder) {
  // Both records must exist before the first instance opens, because the state makes products and
  // factory folders from the class list while it is being built.
  const Engine::Class other(0x0B5Eu, L"Other", Vantor::Key32("Other"), 1, 0x03000000, L"ot");
  const Engine::Class derived(other, L"Derived", Vantor::Key32("Derived"), 1, 0x03000000, L"dv");
  OpenInstance();
  const std::string otherFactory = Shared() + "Orvane/Other/Factory Library/";
  EXPECT_EQ(Locators(), (std::vector<std::string>{"edited", "plain", "cloud", otherFactory, FactoryFolder(), Desktop(),
                                                  Documents(), "embedded"}))
      << "in class-list order, asked last first; a derived record has no id and no product";
  // The "x" and "y" passed here differ from the real texts, so reading back "Other" shows that the
  // record existed before this call and was not created by it.
  tether::Product& product = ORV::global->RetrieveProduct(0x0B5Eu, Vantor::CStringView("x", 1), Vantor::CStringView("y", 1));
  EXPECT_EQ(std::string(product.GetName().GetData(), product.GetName().GetSize()), "Other") << "made by the state";
  EXPECT_EQ(std::string(product.GetVendor().GetData(), product.GetVendor().GetSize()), "Orvane");
  // The class records are locals and are destroyed when this body ends, before the fixture is torn
  // down, so the instances are closed while both still exist.
  CloseInstances();
}

}  // namespace
}  // namespace Plexa
