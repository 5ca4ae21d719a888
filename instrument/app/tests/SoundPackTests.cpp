/*
 * Builds small pack files on disk and checks what the application reads back from them: the list
 * of installed packs, path lookups, listings, display paths, metadata and the index tree. MakePack
 * turns a JSON description into a container, and the fixture's helpers fill in that description.
 * Tests of installing open an instance first and go through the process-wide functions, while
 * tests of the container format construct a SoundPack straight from a path. Some tests write bytes
 * by hand with Little and LegacyText, or alter a finished pack, and expect the reader to stop at
 * the damage.
 */
#include "instrument/app/SoundPack.h"

#include "framework/core/Encoder.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Volumes.h"
#include "instrument/app/ContentPaths.h"
#include "instrument/app/Directory.h"
#include "instrument/app/Folders.h"
#include "instrument/app/GlobalImpl.h"
#include "instrument/app/InstalledSoundPacks.h"
#include "instrument/app/tests/AppTesting.h"
#include "shell/GlobalSettings.h"
#include "shell/Library.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace Plexa {
namespace {

using ORV::Testing::Little;
using ORV::Testing::RunTool;
using Testing::Narrow;
using Testing::ReadFile;
using Testing::TestInstance;
using Testing::WriteFile;
using Vantor::Reference;
using Vantor::WString;

/// A legacy wide string of ASCII text, as the pack format stores it.
std::string LegacyText(const std::string& text) {
  // The count leaves out the closing zero unit, so n characters take 4 + 2n + 2 bytes: "M" becomes
  // eight bytes with a count of 1. The length fields written by hand further down depend on this.
  std::string bytes = Little(static_cast<std::uint32_t>(text.size()));
  for (const char c : text) bytes += Little(static_cast<std::uint16_t>(c));
  return bytes + Little(std::uint16_t{0});
}

// Two lower-case digits per byte, which lets raw partition bytes travel inside the JSON text given
// to MakePack.
std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  // The unsigned type matters: a byte such as 0xd8 held in a signed char would be negative, and
  // the shift would index before the digits.
  for (const unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

std::vector<std::string> Names(const Directory::Names& names) {
  std::vector<std::string> narrow;
  for (const auto& entry : names) narrow.push_back(Narrow(entry.key.GetView()));
  return narrow;
}

/// Every node below node, populated, as "path" lines ("Kicks/Kick 01.wav").
void Walk(SoundPack::Index& node, const std::string& prefix, std::vector<std::string>& paths) {
  // Children exist only once their parent is populated, so this has to come before the loop.
  // Folder names carry their own trailing slash, which is why the prefix is joined without a
  // separator. Parents are listed before their children, and the starting node itself is not
  // listed.
  node.Populate();
  for (SoundPack::Index& child : node) {
    paths.push_back(prefix + Narrow(child.GetName().GetView()));
    Walk(child, prefix + Narrow(child.GetName().GetView()), paths);
  }
}

class SoundPackTest : public Testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    mWav = mRoot + "/kick.wav";
    // A mono 16-bit sine of 0.05 s at 44100 Hz, which is 2205 frames. It is made for each test,
    // and MakeDrumKit puts its bytes into the pack unchanged.
    RunTool("sox -n -r 44100 -c 1 -b 16 '" + mWav + "' synth 0.05 sine 60");
  }

  /// "[Drum Kit]/" holding Kicks/Kick 01.wav and readme.txt, named name.
  std::string MakeDrumKit(const std::string& file, const std::string& name = "Drum Kit",
                          const std::string& extraMeta = "") {
    const std::string path = mRoot + "/" + file;
    // Each meta entry is an id, a type and a value: 3633349597 is the volume name, 2089386022 the
    // name. extraMeta lands inside the same array, so it has to begin with a comma. The keys under
    // "files" are full paths from the volume name and have to match the names listed under
    // "index".
    MakePack(path, R"({"meta": [[3633349597, "wide", "[Drum Kit]/"], [2089386022, "wide", ")" + name + "\"]" +
                       extraMeta + R"(],
      "index": {"name": "[Drum Kit]/", "folders": [{"name": "Kicks/", "files": ["Kick 01.wav"]}],
                "files": ["readme.txt"]},
      "files": {"[Drum Kit]/Kicks/Kick 01.wav": "file:)" +
                       mWav + R"(", "[Drum Kit]/readme.txt": "text:Read me"}})");
    return path;
  }

  /// A pack whose index partition is the given bytes.
  std::string MakeIndexPack(const std::string& index) {
    const std::string path = mRoot + "/index.sndpak";
    // The index is passed as hex rather than described, so it may break the format's rules. The
    // file name is fixed, so a later call in the same test replaces the earlier pack.
    MakePack(path, R"({"meta": [[3633349597, "wide", "[I]/"]], "index_hex": ")" + Hex(index) + "\"}");
    return path;
  }

  std::string mWav;
};

TEST_F(SoundPackTest, InstallingRecordsThePackAndTellsEveryInstance) {
  TestInstance& first = OpenInstance();
  TestInstance& second = OpenInstance();
  const std::string path = MakeDrumKit("Drum Kit.sndpak");
  EXPECT_EQ(Narrow(InstallSoundPack(ShellTest::Wide(path).GetView()).GetView()), "[Drum Kit]/");
  // Both instances are open before the installation, and each has its own network with its own
  // message. The message shows the pack's name, "Drum Kit", whereas the call returned the volume
  // name, "[Drum Kit]/".
  for (TestInstance* instance : {&first, &second})
    EXPECT_EQ(Narrow(instance->GetNetwork().GetNextMessage().GetView()), "Installed Drum Kit");
  const InstalledSoundPacks installed = GetInstalledSoundPacks();
  ASSERT_EQ(installed.GetSize(), 1u);
  // The key is made from the volume name with its brackets and slash, so it does not depend on
  // where the file lies.
  EXPECT_EQ(installed[0].key, Vantor::Key32("[Drum Kit]/"));
  EXPECT_EQ(Narrow(installed[0].value.GetView()), path) << "the file stays where it was";
  ASSERT_EQ(GetSoundPacks().GetSize(), 1u) << "attached as soon as it is installed";
}

TEST_F(SoundPackTest, PathsResolveInsideTheAttachedPack) {
  OpenInstance();
  InstallSoundPack(ShellTest::Wide(MakeDrumKit("kit.sndpak")).GetView());
  // Volume and folder names match by exact case, and a folder is found with or without its
  // trailing slash. An empty component, as in "[Drum Kit]//Kicks", is not skipped and matches
  // nothing.
  const struct {
    const char* path;
    bool exists;
    bool folder;
  } cases[] = {
      {"[Drum Kit]", true, true},
      {"[Drum Kit]/", true, true},
      {"[drum kit]/", false, false},
      {"[Drum Kit]/Kicks", true, true},
      {"[Drum Kit]/Kicks/", true, true},
      {"[Drum Kit]/kicks", false, false},
      {"[Drum Kit]/Kicks/Kick 01.wav", true, false},
      {"[Drum Kit]/readme.txt", true, false},
      {"[Drum Kit]/Snares/x.wav", false, false},
      {"[Drum Kit]//Kicks", false, false},
      {"[Other]/x", false, false},
  };
  for (const auto& test : cases) {
    const WString path = ShellTest::Wide(test.path);
    EXPECT_EQ(Exists(path.GetView()), test.exists) << test.path;
    EXPECT_EQ(IsFolder(path.GetView()), test.folder) << test.path;
  }
}

TEST_F(SoundPackTest, ListingsShowAFoldersChildren) {
  OpenInstance();
  InstallSoundPack(ShellTest::Wide(MakeDrumKit("kit.sndpak")).GetView());
  // Listing a file, a missing folder or an unknown volume gives the same empty result, so an empty
  // listing does not prove that a folder exists; Exists and IsFolder tell these apart.
  const struct {
    const char* path;
    std::vector<std::string> folders;
    std::vector<std::string> files;
  } cases[] = {
      {"[Drum Kit]/", {"Kicks/"}, {"readme.txt"}},
      {"[Drum Kit]", {"Kicks/"}, {"readme.txt"}},
      {"[Drum Kit]/Kicks", {}, {"Kick 01.wav"}},
      {"[Drum Kit]/readme.txt", {}, {}},
      {"[Drum Kit]/Snares/", {}, {}},
      {"[drum kit]/", {}, {}},
  };
  for (const auto& test : cases) {
    const Directory listing(ShellTest::Wide(test.path).GetView(), false);
    EXPECT_EQ(Names(listing.folders), test.folders) << test.path;
    EXPECT_EQ(Names(listing.files), test.files) << test.path;
  }
}

TEST_F(SoundPackTest, ListingsOfDiskFoldersSortIgnoringCase) {
  OpenInstance();
  // The files are written out of order, so a listing in order of creation would fail the check.
  WriteFile(mRoot + "/list/b.wav", "b");
  WriteFile(mRoot + "/list/A.wav", "a");
  WriteFile(mRoot + "/list/.hidden", "h");
  std::filesystem::create_directories(mRoot + "/list/Sub");
  // The second argument decides about names that begin with a dot: false leaves ".hidden" out,
  // true includes it. Folders on disk get a trailing slash in the listing, just as pack folders
  // do.
  const Directory listing(ShellTest::Wide(mRoot + "/list/").GetView(), false);
  EXPECT_EQ(Names(listing.folders), (std::vector<std::string>{"Sub/"}));
  EXPECT_EQ(Names(listing.files), (std::vector<std::string>{"A.wav", "b.wav"}));
  EXPECT_EQ(Names(Directory(ShellTest::Wide(mRoot + "/list/").GetView(), true).files),
            (std::vector<std::string>{".hidden", "A.wav", "b.wav"}));
}

TEST_F(SoundPackTest, TheSampleOpensByteForByteAlsoInTheNextInstanceAfterTheLast) {
  OpenInstance();
  InstallSoundPack(ShellTest::Wide(MakeDrumKit("kit.sndpak")).GetView());
  const WString sample(L"[Drum Kit]/Kicks/Kick 01.wav");
  // The comparison is with the whole WAV file, header included: the file system hands out stored
  // bytes, not decoded audio.
  EXPECT_EQ(Testing::ReadThrough(GetFileSystem(), sample.GetView()), ReadFile(mWav));
  EXPECT_TRUE(Exists(GetFileSystem(), sample.GetView()));
  // The next instance after the last used to find no pack (nor user or
  // factory file): its state skipped the first rebuild.
  CloseInstances();
  OpenInstance();
  // Nothing is installed again after the instances close, so the pack has to be attached from the
  // stored list.
  EXPECT_EQ(Testing::ReadThrough(GetFileSystem(), sample.GetView()), ReadFile(mWav));
  EXPECT_FALSE(Exists(GetFileSystem(), Vantor::WStringView(L"[Drum Kit]/Kicks/none.wav", 25)));
}

TEST_F(SoundPackTest, MetadataIsReadFromTheMetaInfoPartition) {
  const std::string plain = MakeDrumKit("plain.sndpak");
  // The same volume as the plain pack with four more entries: short name, product id, vendor and
  // relevant products. The leading comma continues the meta array.
  const std::string full =
      MakeDrumKit("full.sndpak", "Drum Kit Deluxe",
                  R"(, [603956182, "wide", "DK"], [3767685459, "u32", 391], [2818895288, "wide", "Acme"],
                     [3853172730, "u32s", [391, 7]])");
  // No instance is open here: a SoundPack reads its own file and needs neither installation nor
  // attachment.
  const Reference<SoundPack> a(new (Vantor::Heap{}) SoundPack(ShellTest::Wide(plain).GetView()));
  EXPECT_TRUE(a->Status());
  EXPECT_EQ(Narrow(a->GetShortName().GetView()), "Drum Kit") << "without a short name, the name";
  // An entry that is not in the partition reads as zero or empty, and Status() stays true.
  EXPECT_EQ(a->GetProductID(), 0u);
  EXPECT_TRUE(a->GetVendor().Empty());
  EXPECT_TRUE(a->GetRelevantProducts().Empty());
  const Reference<SoundPack> b(new (Vantor::Heap{}) SoundPack(ShellTest::Wide(full).GetView()));
  EXPECT_EQ(Narrow(b->GetVolumeName().GetView()), "[Drum Kit]/");
  EXPECT_EQ(Narrow(b->GetName().GetView()), "Drum Kit Deluxe");
  EXPECT_EQ(Narrow(b->GetShortName().GetView()), "DK");
  EXPECT_EQ(b->GetProductID(), 391u);
  EXPECT_EQ(Narrow(b->GetVendor().GetView()), "Acme");
  const Vantor::Array<std::uint32_t> relevant = b->GetRelevantProducts();
  EXPECT_EQ(std::vector<std::uint32_t>(relevant.begin(), relevant.end()), (std::vector<std::uint32_t>{391, 7}));
}

TEST_F(SoundPackTest, AFileThatIsNoContainerIsNotInstalled) {
  OpenInstance();
  WriteFile(mRoot + "/not.sndpak", "RIFF and nothing else");
  // Failure shows as an empty volume name. Both a file with other content and a path without a
  // file end this way, and neither may leave an entry in the list or an attached pack.
  EXPECT_TRUE(InstallSoundPack(ShellTest::Wide(mRoot + "/not.sndpak").GetView()).Empty());
  EXPECT_TRUE(InstallSoundPack(ShellTest::Wide(mRoot + "/missing.sndpak").GetView()).Empty());
  EXPECT_TRUE(GetInstalledSoundPacks().Empty());
  EXPECT_TRUE(GetSoundPacks().Empty());
  EXPECT_TRUE(OpenInstance().GetNetwork().GetNextMessage().Empty()) << "no notification";
}

TEST_F(SoundPackTest, InstallingAgainKeepsOneEntryAndTellsAgain) {
  TestInstance& instance = OpenInstance();
  const std::string first = MakeDrumKit("first.sndpak");
  // Another file and another name, but the same volume name and therefore the same key in the
  // installed list.
  const std::string second = MakeDrumKit("second.sndpak", "Other Kit");
  InstallSoundPack(ShellTest::Wide(first).GetView());
  InstallSoundPack(ShellTest::Wide(first).GetView());
  EXPECT_EQ(GetInstalledSoundPacks().GetSize(), 1u);
  // Two messages are waiting after two installations of one file, although the list did not grow:
  // the message follows the installation, not a change of the list.
  EXPECT_EQ(Narrow(instance.GetNetwork().GetNextMessage().GetView()), "Installed Drum Kit");
  EXPECT_EQ(Narrow(instance.GetNetwork().GetNextMessage().GetView()), "Installed Drum Kit");
  InstallSoundPack(ShellTest::Wide(second).GetView());
  ASSERT_EQ(GetInstalledSoundPacks().GetSize(), 1u) << "the same volume name replaces the entry";
  EXPECT_EQ(Narrow(GetInstalledSoundPacks()[0].value.GetView()), second);
}

TEST_F(SoundPackTest, TheLegacyListIsReadUntilTheNextInstallationWritesTheCurrentOne) {
  OpenInstance();
  const std::string old = MakeDrumKit("old.sndpak");
  // The older layout is a 32-bit count, then for each entry a 64-bit key and a path. The upper
  // half of the key is deliberately not zero, so a reader that kept it, or took the wrong half,
  // would not produce the expected 32-bit key.
  std::string legacy = Little(1u) + Little(std::uint64_t{0xABCD00000000ull} | Vantor::Key32("[Drum Kit]/").GetValue());
  // Each byte of the path becomes one 16-bit unit, which is right only while the test directory's
  // path is plain ASCII.
  std::u16string units(old.begin(), old.end());
  legacy += Little(static_cast<std::uint32_t>(units.size()));
  for (const char16_t unit : units) legacy += Little(static_cast<std::uint16_t>(unit));
  legacy += Little(std::uint16_t{0});
  ORV::StoreSetting(ORV::global->GetSettings(), kLegacyInstalledSoundPacks,
                    Vantor::Array<unsigned char>(ORV::Testing::View(legacy)));
  InstalledSoundPacks installed = GetInstalledSoundPacks();
  ASSERT_EQ(installed.GetSize(), 1u);
  EXPECT_EQ(installed[0].key, Vantor::Key32("[Drum Kit]/")) << "the low half of the 64-bit key";
  EXPECT_EQ(Narrow(installed[0].value.GetView()), old);
  // The new pack has the volume name of the legacy entry, so the list still holds one entry
  // afterwards. The check that follows looks for the current setting itself, since a read through
  // GetInstalledSoundPacks could also have come from the legacy one.
  InstallSoundPack(ShellTest::Wide(MakeDrumKit("new.sndpak", "New", ", [603956182, \"wide\", \"N\"]")).GetView());
  EXPECT_NE(ORV::FindSetting(ORV::global->GetSettings(), kInstalledSoundPacks), nullptr);
  EXPECT_EQ(GetInstalledSoundPacks().GetSize(), 1u);
}

TEST_F(SoundPackTest, APackPathAboveTheBasicPlaneStaysAttachable) {
  // Pack paths used to keep 16 bits per character: this pack was lost at the next rebuild.
  OpenInstance();
  // Cut to 16 bits, U+1F941 would become U+F941, and the stored path would name a file that does
  // not exist.
  const std::string path = MakeDrumKit("Kit \U0001F941.sndpak");
  InstallSoundPack(ShellTest::Wide(path).GetView());
  ASSERT_EQ(GetInstalledSoundPacks().GetSize(), 1u);
  EXPECT_EQ(Narrow(GetInstalledSoundPacks()[0].value.GetView()), path);
  CloseInstances();
  OpenInstance();
  // The count comes from a fresh instance, so the path had to survive being stored and read back,
  // not just stay in memory.
  EXPECT_EQ(GetSoundPacks().GetSize(), 1u);
}

TEST_F(SoundPackTest, ADamagedInstalledListReadsAsAbsent) {
  OpenInstance();
  // The count promises three entries, but only four bytes follow. The list is then dropped as a
  // whole, unlike a damaged index or damaged metadata, where what was read before the damage is
  // kept.
  ORV::StoreSetting(ORV::global->GetSettings(), kInstalledSoundPacks,
                    Vantor::Array<unsigned char>(ORV::Testing::View(Little(3u) + Little(7u))));
  EXPECT_TRUE(GetInstalledSoundPacks().Empty());
}

TEST_F(SoundPackTest, PacksOfOneVolumeNameAllContributeToAListing) {
  OpenInstance();
  const std::string a = MakeDrumKit("a.sndpak");
  const std::string b = mRoot + "/b.sndpak";
  // This index shares the volume name and readme.txt with the first pack but has another folder,
  // so the merged listing shows which pack each name came from.
  MakePack(b, R"({"meta": [[3633349597, "wide", "[Drum Kit]/"], [2089386022, "wide", "B"]],
                  "index": {"name": "[Drum Kit]/", "folders": [{"name": "Snares/"}], "files": ["readme.txt"]}})");
  // Two entries of one volume name, as two volume keys of an older list could leave them.
  InstalledSoundPacks installed;
  // The keys 1 and 2 are not made from the volume name. Installing both packs would give them one
  // key and leave a single entry, so the list is filled by hand.
  installed.Retrieve(Vantor::Key32(1u)) = ShellTest::Wide(a);
  installed.Retrieve(Vantor::Key32(2u)) = ShellTest::Wide(b);
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  Vantor::Data::Encode(encoder, installed);
  // The list is stored directly here, without InstallSoundPack, so the test itself has to mark the
  // paths as changed for the attached packs to be built again.
  g_pathschanged = true;
  ORV::StoreSetting(ORV::global->GetSettings(), kInstalledSoundPacks, std::move(bytes));
  ASSERT_EQ(GetSoundPacks().GetSize(), 2u);
  const Directory listing(Vantor::WStringView(L"[Drum Kit]/", 11), false);
  // Folders of both packs appear in one sorted list. Equal names are not merged, which the two
  // readme.txt entries show.
  EXPECT_EQ(Names(listing.folders), (std::vector<std::string>{"Kicks/", "Snares/"}));
  EXPECT_EQ(Names(listing.files), (std::vector<std::string>{"readme.txt", "readme.txt"})) << "once per pack";
}

TEST_F(SoundPackTest, DisplayPathsNameThePackOrTheVolume) {
  OpenInstance();
  InstallSoundPack(ShellTest::Wide(MakeDrumKit("kit.sndpak", "Drum Kit Deluxe")).GetView());
  // Each volume pairs a mount path with the name shown for it. The test takes both from the
  // running system, because they differ between machines.
  const Vantor::Array<Vantor::Tuple<WString, WString>> volumes = Vantor::File::GetVolumes();
  ASSERT_FALSE(volumes.Empty());
  const std::string mount = Narrow(volumes[0].Get<0>().GetView());
  const std::string shown = Narrow(volumes[0].Get<1>().GetView());
  // A volume name is replaced by its pack's name only when the brackets close and the pack is
  // attached; other paths come back unchanged. In volume form the mount path gives way to the
  // shown name, with a slash added only where the name does not end in one: "Disk" gives
  // "Disk/Kerf/x.wav", and "/" gives "/Kerf/x.wav".
  const struct {
    std::string path;
    bool volumeForm;
    std::string expected;
  } cases[] = {
      {"[Drum Kit]/Kicks/Kick 01.wav", false, "Drum Kit Deluxe/Kicks/Kick 01.wav"},
      {"[Drum Kit]", false, "Drum Kit Deluxe"},
      {"[Other]/x", false, "[Other]/x"},
      {"[Drum Kit/x", false, "[Drum Kit/x"},
      {"Kicks/x.wav", false, "Kicks/x.wav"},
      {mount + "Kerf/x.wav", true, shown + (shown.back() == '/' ? "" : "/") + "Kerf/x.wav"},
      // The root volume is named "/": its paths used to show as "//Kerf/x.wav".
      {"/Kerf/x.wav", false, "/Kerf/x.wav"},
  };
  for (const auto& test : cases)
    EXPECT_EQ(Narrow(GetDisplayPath(ShellTest::Wide(test.path).GetView(), test.volumeForm).GetView()), test.expected)
        << test.path;
}

TEST_F(SoundPackTest, AnIndexTreeIsBuiltAnewAndPopulatedOnDemand) {
  const Reference<SoundPack> pack(new (Vantor::Heap{}) SoundPack(ShellTest::Wide(MakeDrumKit("kit.sndpak")).GetView()));
  // The member function returns a bare root. The free CreateIndex used below follows a path from
  // the root and returns the node it ends at, or null when nothing matches.
  const Reference<SoundPack::Index> root = pack->CreateIndex();
  EXPECT_TRUE(root->IsFolder());
  EXPECT_EQ(root->GetCount(), 0u) << "not populated yet";
  root->Populate();
  root->Populate();
  EXPECT_EQ(root->GetCount(), 2u) << "a second populate adds nothing";
  // Each call builds a separate tree, so nodes from different calls have to be compared by name,
  // not by address.
  EXPECT_NE(pack->CreateIndex().Get(), root.Get());
  const Reference<SoundPack::Index, false> kicks = CreateIndex(*pack, Vantor::WStringView(L"[Drum Kit]/Kicks", 16));
  ASSERT_NE(kicks.Get(), nullptr);
  // The path was given without a trailing slash, but the node keeps the name stored in the index.
  EXPECT_EQ(Narrow(kicks->GetName().GetView()), "Kicks/");
  EXPECT_EQ(kicks->GetCount(), 1u) << "a matched folder is populated";
  // An empty path does not stand for the root: it matches nothing.
  EXPECT_EQ(CreateIndex(*pack, Vantor::WStringView()).Get(), nullptr);
}

TEST_F(SoundPackTest, AMissingOrEmptyIndexGivesAnEmptyTree) {
  const std::string path = mRoot + "/noindex.sndpak";
  // "omit" leaves the index partition out of the container, while the metadata still supplies the
  // volume name.
  MakePack(path, R"({"meta": [[3633349597, "wide", "[E]/"]], "omit": ["<Index>"]})");
  const Reference<SoundPack> pack(new (Vantor::Heap{}) SoundPack(ShellTest::Wide(path).GetView()));
  const Reference<SoundPack::Index, false> root = CreateIndex(*pack, Vantor::WStringView(L"[E]/", 4));
  ASSERT_NE(root.Get(), nullptr) << "the volume name alone is the root";
  // Without index data the root is no folder, although its name ends in a slash: the kind of a
  // node does not follow from its name.
  EXPECT_FALSE(root->IsFolder());
  EXPECT_EQ(root->GetCount(), 0u);
  EXPECT_EQ(CreateIndex(*pack, Vantor::WStringView(L"[E]/a", 5)).Get(), nullptr);
}

TEST_F(SoundPackTest, ADamagedIndexIsTheTreeReadUpToTheDamage) {
  // A folder record is a name, the byte length of its content, and the content: a folder count
  // with its records, then a file count with its names. An empty folder therefore has 8 bytes of
  // content, the two zero counts.
  const std::string kicks = LegacyText("Kicks/") + Little(8u) + Little(0u) + Little(0u);
  // Each case breaks one length or count. Snares/ claims 500 bytes where 8 follow and is dropped
  // whole, while Kicks/ before it stays. Of nine promised files, the one that is present is kept.
  // A count of 0x40000000 is followed by a single record, which is still read.
  const struct {
    const char* what;
    std::string content;
    std::vector<std::string> tree;
  } cases[] = {
      {"a second folder whose content runs past its parent's",
       Little(2u) + kicks + LegacyText("Snares/") + Little(500u) + Little(0u) + Little(0u),
       {"Kicks/"}},
      {"a file count past the end", Little(1u) + kicks + Little(9u) + LegacyText("a.wav"), {"Kicks/", "a.wav"}},
      {"a folder count no bytes could hold", Little(0x40000000u) + kicks, {"Kicks/"}},
      {"a file name cut short", Little(0u) + Little(1u) + Little(5u), {}},
  };
  for (const auto& test : cases) {
    // The root's own length is correct, so the damage lies inside its content and not in the outer
    // record.
    const std::string index =
        LegacyText("[I]/") + Little(static_cast<std::uint32_t>(test.content.size())) + test.content;
    const Reference<SoundPack> pack(new (Vantor::Heap{}) SoundPack(ShellTest::Wide(MakeIndexPack(index)).GetView()));
    std::vector<std::string> tree;
    Walk(*pack->CreateIndex(), "", tree);
    EXPECT_EQ(tree, test.tree) << test.what;
  }
}

TEST_F(SoundPackTest, DamagedMetadataKeepsTheEntriesBeforeTheDamage) {
  const std::string path = mRoot + "/meta.sndpak";
  // Volume whole, then a Name entry whose length runs past the partition.
  const std::string meta = Little(std::uint16_t{2}) + Little(0xd89083ddu) + Little(0u) +
                           Little(static_cast<std::uint32_t>(LegacyText("[M]/").size())) + LegacyText("[M]/") +
                           Little(0x7c898026u) + Little(0u) + Little(100u) + LegacyText("M");
  // The generated partition is left out and the handmade bytes are stored under the same name, so
  // the container around them stays intact.
  MakePack(path, R"({"meta": [], "omit": ["<MetaInfo>"], "files": {"<MetaInfo>": "hex:)" + Hex(meta) + "\"}}");
  const Reference<SoundPack> pack(new (Vantor::Heap{}) SoundPack(ShellTest::Wide(path).GetView()));
  EXPECT_EQ(Narrow(pack->GetVolumeName().GetView()), "[M]/");
  EXPECT_TRUE(pack->GetName().Empty());
  // The short name falls back to the name, which is empty here as well.
  EXPECT_TRUE(pack->GetShortName().Empty());
}

TEST_F(SoundPackTest, TruncatedAndFlippedPacksReadNothingPastTheirBytes) {
  const std::string whole = ReadFile(MakeDrumKit("kit.sndpak"));
  const std::string path = mRoot + "/damaged.sndpak";
  // Opens the altered bytes and runs the readers over them. The bounds are loose on purpose:
  // whatever the damage, no partition may be larger than the file, and the tree may not have more
  // nodes than the file has bytes, which also catches a walk that repeats records.
  const auto check = [&](const std::string& bytes, const std::string& what) {
    WriteFile(path, bytes);
    const Reference<SoundPack> pack(new (Vantor::Heap{}) SoundPack(ShellTest::Wide(path).GetView()));
    for (unsigned int i = 0; i < pack->GetNumPartition(); ++i)
      EXPECT_LE(pack->ReadPartition(pack->GetPartitionID(i).GetView()).GetSize(), bytes.size()) << what;
    std::vector<std::string> tree;
    Walk(*pack->CreateIndex(), "", tree);
    EXPECT_LE(tree.size(), bytes.size()) << what;
    // The results of these calls are ignored, since altered bytes may give any value; the calls
    // only have to return.
    pack->GetVendor();
    pack->GetRelevantProducts();
    CreateIndex(*pack, Vantor::WStringView(L"[Drum Kit]/Kicks/Kick 01.wav", 28));
  };
  // Tries each length below 1200, the empty file included, and then steps by 97 (1200, 1297, 1394)
  // to limit the number of files written. The full length is never reached, so each pack here is
  // truly cut.
  for (size_t length = 0; length < whole.size(); length += length < 1200 ? 1 : 97)
    check(whole.substr(0, length), "cut at " + std::to_string(length));
  for (size_t at = 0; at < whole.size() && at < 1600; ++at) {
    std::string flipped = whole;
    // Flips one bit per run, and the bit moves with the position: byte 10 has bit 2 flipped,
    // because 10 % 8 is 2. Neighbouring bytes thus get different kinds of damage.
    flipped[at] = static_cast<char>(flipped[at] ^ (1 << (at % 8)));
    check(flipped, "flipped at " + std::to_string(at));
  }
  WriteFile(path, whole.substr(0, 100));
  EXPECT_FALSE(Reference<SoundPack>(new (Vantor::Heap{}) SoundPack(ShellTest::Wide(path).GetView()))->Status())
      << "a table past the end of the file";
}

}  // namespace
}  // namespace Plexa
