/*
 * Drives a Shop::View over one content table whose rows belong to factory, installed, missing and
 * cloud-only products, and checks the path each row opens and the downloads a selection queues. An
 * offer goes from the selection to the queue, to a start bar on the next clock tick, to the folder
 * choice and then to a transfer or straight to an install. The base fixture sets up the tables,
 * the shop and the view; one derived fixture adds a local server that delivers the pack, and a
 * further one a running instance that hears the outcome. The folder answers have to be scripted
 * before a download is started.
 */
#include "instrument/ui/ShopView.h"

#include "audio/network/DocumentNetwork.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/system/HTTP.h"
#include "instrument/app/Folders.h"
#include "instrument/app/InstalledSoundPacks.h"
#include "instrument/engine/GlobalNotification.h"
#include "instrument/ui/SoundPack.h"
#include "instrument/ui/tests/AuditionRig.h"
#include "instrument/ui/tests/SamplerInstanceTesting.h"
#include "instrument/ui/tests/ShopTesting.h"
#include "instrument/ui/tests/ViewManagerTesting.h"
#include "services/quarry/tests/CloudTesting.h"
#include "shell/Analytics.h"
#include "shell/Library.h"
#include "shell/Notifications.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

// The shop's view of a content database: the file each record opens and
// auditions, and the downloads a selection offers.

namespace Plexa::Nimbus {
namespace {

namespace GLX = Vantor::GLX;
using Quarry::Testing::CloudDatabase;
using Testing::Entries;

constexpr std::uint32_t kRunningID = 77;
constexpr Vantor::Key32 kRunningName{"Kerf"};
// The pack's address for the tests in which no transfer runs; the download fixture puts the
// address of its own server into fooURL instead.
constexpr char kFooURL[] = "https://127.0.0.1:9/packs/Foo.sndpak";

std::wstring Std(const Vantor::WString& text) { return std::wstring(text.begin(), text.end()); }
// Turns each char into one wchar_t without decoding, so the text has to be ASCII.
std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

/// Answers every folder choice with the next of its answers ("" cancels)
/// and keeps the folders it was started in.
class ScriptedPanel final : public GLX::FilePanel {
 public:
  // Saving and opening files answer with an empty text, which stands for a cancelled dialog; only
  // the folder choice is scripted.
  Vantor::WString ChooseSave(Vantor::WStringView, Vantor::WStringView, Vantor::WStringView,
                             Vantor::WStringView) override {
    return Vantor::WString();
  }
  Vantor::WString ChooseOpen(Vantor::WStringView, Vantor::ArrayViewOfType<const Vantor::WString>, Vantor::WStringView,
                             Vantor::WStringView) override {
    return Vantor::WString();
  }
  Vantor::WString ChooseFolder(Vantor::WStringView title, Vantor::WStringView folder) override {
    // Title and start folder are noted before the answer is looked up, so a cancelled choice is
    // counted as well.
    titles.emplace_back(title.begin(), title.end());
    starts.emplace_back(folder.begin(), folder.end());
    // Answers are used up from the front. Once they run out, every further choice is a cancel, so
    // an unexpected dialog cannot hang a test.
    const std::string answer = answers.empty() ? std::string() : answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    Vantor::WString wide;
    for (const char c : answer) wide.Append(static_cast<wchar_t>(c));
    return wide;
  }
  bool MayReplace(Vantor::WStringView, Vantor::WStringView) override { return true; }

  std::vector<std::string> answers;
  std::vector<std::wstring> titles;
  std::vector<std::wstring> starts;
};

class ShopViewTest : public Plexa::Testing::AuditionViewTest<> {
 protected:
  // The steps depend on each other: rows before the shop collects them, the shop before the view
  // that asks it for paths, and the manager last, over both.
  void SetUp() override {
    AuditionViewTest::SetUp();
    // A real folder, since its path is the volume of product 2 and its existence makes that pack
    // an installed one.
    installed = mHome + "/Installed";
    std::filesystem::create_directories(installed);
    products = new (Vantor::Heap{}) CloudDatabase(Testing::kProductSchema, Vantor::Key32(11u));
    content = new (Vantor::Heap{}) CloudDatabase(Testing::kContentSchema, Vantor::Key32(12u));
    const std::vector<unsigned char> ours = Entries({kRunningID});
    // The five products differ in how their rows resolve: factory content, a pack whose volume
    // exists, a pack whose volume does not, cloud-only content, and a pack without a usable
    // address.
    Testing::AddProduct(*products, {1, "Factory", "FactoryVol", ours, kEngineLibrary.GetValue()});
    Testing::AddProduct(*products, {2, "Here", installed, ours, kSoundPackLibrary.GetValue(), "https://h/Here.sndpak"});
    // fooURL is read here, so a derived fixture has to set it before it calls this SetUp.
    Testing::AddProduct(*products, {3, "Foo", "FooVol", ours, kSoundPackLibrary.GetValue(), fooURL});
    Testing::AddProduct(*products, {4, "Cloud", "CloudVol", ours, kNimbusLibrary.GetValue()});
    Testing::AddProduct(*products, {5, "Short", "ShortVol", ours, kSoundPackLibrary.GetValue(), "x"});
    // The tests address rows by the order of insertion: 0 is factory, 1 installed, 2 to 4 Foo, 5
    // cloud and 6 the short address.
    Testing::AddContent(*content, "FactoryVol", 21);
    Testing::AddContent(*content, installed, 22, "Kick");
    for (const std::uint32_t uid : {23u, 24u, 25u}) Testing::AddContent(*content, "FooVol", uid);
    Testing::AddContent(*content, "CloudVol", 26);
    Testing::AddContent(*content, "ShortVol", 27);
    shop =
        new (Vantor::Heap{}) Shop(*products, *content, *Quarry::Database::GetColumnByID(content->GetTable(), kVolume));
    // Set before collecting, because the customer decides which products are offered.
    shop->SetCustomer({kRunningID, kRunningName});
    ASSERT_TRUE(shop->CollectProducts());
    view = Quarry::DatabaseView::Create(*content).Get();
    root = new (Vantor::Heap{}) GLX::Testing::Holder();
    view->SetParent(*root);
    // The view is a child of root, so the notifications it raises are caught here. The handler
    // holds a pointer to the fixture, and TearDown releases root before the fixture ends.
    GLX::SetEventHandler(*root, ORV::kNotification, [this](GLX::Object&, GLX::Msg& msg) {
      notes.push_back(Std(Vantor::Data::Detail::Setter<Vantor::WString>::Get(msg, Vantor::Key32(), Vantor::WString())));
      return true;
    });
    manager = new (Vantor::Heap{}) Shop::View(*shop, *view, Vantor::Key32("Browse"), chooser);
  }
  // Releases in the reverse order of use: the manager before the view and the shop it works on,
  // the shop before its databases.
  void TearDown() override {
    manager = nullptr;
    root = nullptr;
    view = nullptr;
    shop = nullptr;
    content = nullptr;
    products = nullptr;
    AuditionViewTest::TearDown();
  }
  ORV::Database::Table::RecordType Row(unsigned int index) const {
    return ORV::Database::Table::RecordType(content->GetTable(), index);
  }

  std::string fooURL = kFooURL;
  // The manager keeps using this very object, so answers set after SetUp still count.
  ScriptedPanel chooser;
  std::string installed;
  Vantor::Reference<CloudDatabase, false> products;
  Vantor::Reference<CloudDatabase, false> content;
  Vantor::Reference<Shop, false> shop;
  Vantor::Reference<Quarry::DatabaseView, false> view;
  Vantor::Reference<GLX::Object, false> root;
  Vantor::Reference<Shop::View, false> manager;
  std::vector<std::wstring> notes;
};

TEST_F(ShopViewTest, EachLibraryResolvesItsRecordsToTheirFile) {
  EXPECT_EQ(&manager->GetParent(), &view->GetClientArea(Quarry::DatabaseView::kHeaderArea));
  // 1001 is the product ID that belongs to record 1. The expected folder is asked for with the
  // same product, so the test does not depend on where factory content lies on the machine.
  const Vantor::WString factory = GetFactoryPresetsFolder(
      ORV::global->RetrieveProduct(1001, Vantor::CStringView("Orvane", 6), Vantor::CStringView("Factory", 7)));
  ASSERT_FALSE(factory.Empty());
  const std::wstring engine = Std(factory) + L"Loops/FactoryVol item.wav";
  // The file must be absent here; otherwise the next checks would not show that factory paths are
  // built without looking for the file.
  EXPECT_FALSE(std::filesystem::exists(std::string(engine.begin(), engine.end())));
  EXPECT_EQ(Std(manager->GetItemPath(Row(0), false)), engine) << "factory content, even when missing";
  EXPECT_EQ(Std(manager->GetItemPath(Row(0), true)), engine);
  // The path is the volume, the folder Loops and the item's name with its extension; this row was
  // given the name Kick instead of one made from its volume.
  const std::wstring local = Widen(installed) + L"/Loops/Kick.wav";
  EXPECT_EQ(Std(manager->GetItemPath(Row(1), true)), local) << "an installed pack auditions its local file";
  EXPECT_EQ(Std(manager->GetItemPath(Row(1), false)), local);
  EXPECT_TRUE(notes.empty());

  // Asked without audition first, because notes only grows: the empty list proves this call silent
  // before the next one adds its message.
  EXPECT_EQ(Std(manager->GetItemPath(Row(2), false)), L"") << "a pack not installed opens nothing";
  EXPECT_TRUE(notes.empty()) << "only an audition asks for the pack";
  EXPECT_EQ(Std(manager->GetItemPath(Row(2), true)), L"");
  EXPECT_EQ(notes, (std::vector<std::wstring>{L"Please install 'Foo'"}));

  // Both paths start with the cloud prefix but differ, so an audition does not play the same
  // source that opening the record loads.
  const std::wstring preview = Std(manager->GetItemPath(Row(5), true));
  const std::wstring file = Std(manager->GetItemPath(Row(5), false));
  EXPECT_EQ(preview.rfind(L":cld", 0), 0u) << "cloud-only content";
  EXPECT_EQ(file.rfind(L":cld", 0), 0u);
  EXPECT_NE(preview, file);
}

TEST_F(ShopViewTest, SelectingRowsOfAMissingPackOffersItOnceByItsProductName) {
  // A leftover offer from before the selection; it has to be gone afterwards, or the queue would
  // hold two.
  manager->QueueDownload("https://elsewhere/old.sndpak", kSoundPackClass, {});
  Quarry::DatabaseView::Selection selection;
  // All seven rows are selected, but only the three of Foo lead to an offer, and they share one
  // address.
  for (unsigned int position = 0; position < content->GetTable().GetRecordCount(); ++position)
    selection.Insert(position);
  manager->OnUpdateSelection(selection);
  ASSERT_EQ(manager->GetQueue().GetSize(), 1u) << "the queue was emptied first; three rows, one address";
  const ViewManager::QueuedDownload& queued = manager->GetQueue()[0].value;
  EXPECT_EQ(std::string(queued.url.begin(), queued.url.end()), kFooURL + 8)
      << "the host and path, as downloads take it";
  EXPECT_EQ(queued.classKey, kSoundPackClass);
  // The name comes from the client data queued with the offer, not from the address.
  EXPECT_EQ(Std(manager->GetDownloadDescription(kSoundPackClass, queued.clientData.GetView())), L"Foo");
  // The selection only fills the queue; the bars are read after a clock tick has brought them up
  // to date.
  manager->OnClock(0.025f);
  std::vector<std::string> texts;
  // Bars keyed 0 are passed over. In the others the first child carries the question.
  for (GLX::Object* bar : Testing::ChildrenOf(manager->GetStartBars()))
    if (ViewManager::GetBarKey(*bar) != Vantor::Key32(0u))
      texts.push_back(Testing::TextOf(*Testing::ChildrenOf(*bar)[0]));
  EXPECT_EQ(texts, (std::vector<std::string>{"Install Foo?"}));

  // The offer for Foo is still queued at this point, so the empty queue also shows that a
  // selection without offers clears the earlier ones.
  Quarry::DatabaseView::Selection installedOnly;
  installedOnly.Insert(0u);
  installedOnly.Insert(1u);
  manager->OnUpdateSelection(installedOnly);
  EXPECT_TRUE(manager->GetQueue().Empty()) << "factory and installed content offer nothing";
}

}  // namespace
}  // namespace Plexa::Nimbus

namespace Plexa::Nimbus {
namespace {

TEST_F(ShopViewTest, TheConfirmationAsksForAFolderAndInstallsAPackAlreadyThereWithoutATransfer) {
  const std::string there = mHome + "/there/";
  std::filesystem::create_directories(there);
  // Builds a real pack from the JSON on standard input. The quoted end marker keeps the shell from
  // expanding anything in it.
  ORV::Testing::RunTool(std::string("python3 ") + PLEXA_SOUNDPACK_BUILDER + " '" + there +
                        "Foo.sndpak' /dev/stdin <<'EOF'\n" +
                        R"({"meta": [[3633349597, "wide", "[Foo]/"], [2089386022, "wide", "Foo"]],)" +
                        R"( "index": {"name": "[Foo]/", "files": ["readme.txt"]},)" +
                        R"( "files": {"[Foo]/readme.txt": "text:Read me"}})" + "\nEOF");
  ScriptedPanel panel;
  // One answer for each call below: cancel, the folder that holds the pack, a fresh folder, and
  // the fresh folder again for the refused address.
  panel.answers = {"", there, mHome + "/fresh/", mHome + "/fresh/"};
  // Holds the pack's name alone, as an offer does before a folder is chosen. It stays untouched as
  // the value to compare with.
  Vantor::Array<unsigned char> named;
  AppendSoundPackText(named, L"Foo");

  Vantor::Array<unsigned char> data(named);
  EXPECT_FALSE(OnConfirmDownload(kSoundPackClass, kFooURL, data, panel)) << "cancelled";
  EXPECT_EQ(data, named);

  // False means that no transfer is to start, not that something failed: here the pack was found
  // in the chosen folder and entered among the installed ones, as the next lines check.
  EXPECT_FALSE(OnConfirmDownload(kSoundPackClass, kFooURL, data, panel)) << "the pack is there already";
  EXPECT_EQ(data, named);
  const InstalledSoundPacks packs = GetInstalledSoundPacks();
  ASSERT_EQ(packs.GetSize(), 1u);
  EXPECT_EQ(Std(packs[0].value), Widen(there + "Foo.sndpak"));

  // Only this answer asks for a transfer. The chosen folder is appended behind the name, so the
  // installer step can later read both from the client data.
  EXPECT_TRUE(OnConfirmDownload(kSoundPackClass, kFooURL, data, panel));
  const SoundPackData read = ReadSoundPackData(data.GetView());
  EXPECT_EQ(Std(read.name), L"Foo");
  EXPECT_EQ(Std(read.folder), Widen(mHome + "/fresh/"));

  // Starts again from the name alone, since data now carries a folder too.
  Vantor::Array<unsigned char> refused(named);
  EXPECT_FALSE(OnConfirmDownload(kSoundPackClass, "https://127.0.0.1:9/packs/..", refused, panel))
      << "a name that leaves the folder";
  EXPECT_EQ(refused, named);

  // Four choices for four calls: the panel opens even for the address whose file name is refused.
  ASSERT_EQ(panel.starts.size(), 4u);
  EXPECT_EQ(panel.titles[0], L"Select SoundPack Install Location");
  EXPECT_EQ(panel.starts[0], Std(GetSoundPacksFolder())) << "at first the sound-packs folder, made for it";
  EXPECT_TRUE(std::filesystem::is_directory(std::string(panel.starts[0].begin(), panel.starts[0].end())));
  // The third choice starts where the second one ended, although that one led to no transfer.
  EXPECT_EQ(panel.starts[2], Widen(there)) << "then the folder chosen last";
}

}  // namespace
}  // namespace Plexa::Nimbus

namespace Plexa::Nimbus {
namespace {

TEST_F(ShopViewTest, AProductTagShowsItsThumbnailAndAFailedCoverArtRequestLeavesTheName) {
  const ORV::Database::Column& column = *Quarry::Database::GetColumnByID(content->GetTable(), kVolume);
  // The column holds volumes, but the tag is matched with the product's name, Foo, and not with
  // FooVol.
  const Vantor::Reference<GLX::Object> thumbnail(&manager->CreateThumbnail(column, Vantor::Key32("Foo")));
  ASSERT_TRUE(thumbnail->IsA<Shop::View::Thumbnail>());
  EXPECT_EQ(Testing::TextOf(*thumbnail), "Foo");
  EXPECT_EQ(thumbnail->GetMouseCursor(), Vantor::System::kMouseCursorPointer);
  EXPECT_FALSE(thumbnail->CheckState(Shop::View::Thumbnail::kDownloading))
      << "this database fails every chunk request at once";

  // A tag that no product answers to still gets an object, but a plain one without text. The
  // styles are compared by address, so both must use the same one and not merely equal ones.
  const Vantor::Reference<GLX::Object> placeholder(&manager->CreateThumbnail(column, Vantor::Key32("Nobody")));
  EXPECT_FALSE(placeholder->IsA<GLX::Label>());
  EXPECT_EQ(&placeholder->GetBaseStyle(), &thumbnail->GetBaseStyle()) << "both in the thumbnail style";
}

}  // namespace
}  // namespace Plexa::Nimbus

namespace Plexa::Nimbus {
namespace {

// The first part is the repository below, written byte by byte from the lowest: 0d 0e 0f 10 is
// 0x100F0E0D. The two have to change together.
constexpr char kPackChunk[] = "0d0e0f10/21222324/35363738";
/// The repository the pack's chunk belongs to, open to all readers.
constexpr std::uint32_t kPackRepository = 0x100F0E0Du;

/// Foo's pack as a chunk of quarry-server, addressed by its file name.
class ShopDownloadTest : public ShopViewTest {
 protected:
  static void SetUpTestSuite() {
    // One file per process: ctest runs the suite's tests side by side.
    const std::string pack = std::filesystem::temp_directory_path().string() + "/kerf-shop-download-" +
                             std::to_string(getpid()) + "-Foo.sndpak";
    ORV::Testing::RunTool(std::string("python3 ") + PLEXA_SOUNDPACK_BUILDER + " '" + pack + "' /dev/stdin <<'EOF'\n" +
                          R"({"meta": [[3633349597, "wide", "[Foo]/"], [2089386022, "wide", "Foo"]],)" +
                          R"( "index": {"name": "[Foo]/", "files": ["readme.txt"]},)" +
                          R"( "files": {"[Foo]/readme.txt": "text:Read me"}})" + "\nEOF");
    // Kept in memory so that one string serves both as the chunk the server delivers and as the
    // bytes expected in the installed file.
    sPack = Quarry::Testing::ReadText(pack);
    std::filesystem::remove(pack);
    sServer = new Quarry::Testing::QuarryServer(
        {{kPackRepository, R"(<Schema><Properties name="Packs"/><Structure/></Schema>)"}}, Quarry::Testing::kSpace,
        {{kPackChunk, sPack}});
  }
  // A derived fixture is a suite of its own and inherits this pair of functions, so the server is
  // stopped here and started anew for it.
  static void TearDownTestSuite() {
    delete sServer;
    sServer = nullptr;
  }
  void SetUp() override {
    // Comes before the base SetUp, which copies fooURL into the product row.
    fooURL = "https://" + sServer->GetHost() + "/chunks/" + Quarry::Testing::kSpace + "/" + kPackChunk + "/Foo.sndpak";
    ShopViewTest::SetUp();
    ASSERT_GT(sPack.size(), 100u) << "the pack was built";
    ASSERT_FALSE(sServer->GetHost().empty()) << "quarry-server and openssl run the tests' server";
    // The server presents a certificate of its own, which the client has to be told to accept;
    // TearDown takes the setting back.
    Vantor::System::HTTP::SetTrustedCertificates(Vantor::System::LocalServer::Wide(sServer->GetCertificate()));
  }
  void TearDown() override {
    // Asks first whether a manager is awake, so a test without a transfer does not wake one just
    // to clear it. Clearing keeps finished downloads out of the next test.
    if (ORV::DownloadManager::IsAwake()) ORV::DownloadManager::Wake().ClearHistory();
    Vantor::System::HTTP::SetTrustedCertificates(Vantor::WStringView());
    ShopViewTest::TearDown();
  }

  /// Selects every row and starts the one offer; the start bar's text.
  std::string SelectAllAndStart() {
    Quarry::DatabaseView::Selection selection;
    for (unsigned int position = 0; position < content->GetTable().GetRecordCount(); ++position)
      selection.Insert(position);
    manager->OnUpdateSelection(selection);
    manager->OnClock(0.025f);
    std::vector<std::string> texts;
    for (GLX::Object* bar : Testing::ChildrenOf(manager->GetStartBars()))
      if (ViewManager::GetBarKey(*bar) != Vantor::Key32(0u))
        texts.push_back(Testing::TextOf(*Testing::ChildrenOf(*bar)[0]));
    // An empty text stands for anything but exactly one offer with one bar, so the caller's
    // comparison fails and nothing is started.
    if (manager->GetQueue().GetSize() != 1u || texts.size() != 1u) return {};
    // Opens the folder choice, so chooser.answers must be filled by now. A pack found in that
    // folder is installed before this returns.
    manager->StartDownload(manager->GetQueue()[0].key);
    return texts[0];
  }
  /// Ticks until no download is active; the download bars' texts in the order first seen.
  std::vector<std::string> RunDownloads() {
    std::vector<std::string> seen;
    Quarry::Testing::TickMainTimerUntil([&] {
      manager->OnClock(0.025f);
      for (GLX::Object* bar : Testing::ChildrenOf(manager->GetDownloadBars())) {
        const std::string text = Testing::TextOf(*bar);
        // A text is kept only if it differs from the one kept last: A, A, B, A gives A, B, A.
        if (!text.empty() && (seen.empty() || seen.back() != text)) seen.push_back(text);
      }
      // Also true when no download was ever started, so the loop then ends at once.
      return !ORV::DownloadManager::IsAwake() || ORV::DownloadManager::Wake().GetActive().Empty();
    });
    // Hands out what the install has posted; without it the messages would not yet have reached a
    // listening instance.
    DeliverGlobalNotifications();
    return seen;
  }

  static inline Quarry::Testing::QuarryServer* sServer = nullptr;
  static inline std::string sPack;
};

TEST_F(ShopDownloadTest, AMissingPackIsOfferedOnceDownloadedFromTheServerAndInstalled) {
  const std::string folder = mHome + "/packs/";
  chooser.answers = {folder};
  EXPECT_EQ(SelectAllAndStart(), "Install Foo?");
  const std::vector<std::string> seen = RunDownloads();
  ASSERT_FALSE(seen.empty());
  // The progress figures vary from run to run, so only the start of a text is compared, and no
  // particular stage has to be seen.
  for (const std::string& text : seen)
    EXPECT_TRUE(text == "Contacting Server..." || text.rfind("Downloading (", 0) == 0 ||
                text.rfind("Installing (", 0) == 0)
        << text;
  EXPECT_EQ(Quarry::Testing::ReadText(folder + "Foo.sndpak"), sPack) << "the pack in the chosen folder";
  const InstalledSoundPacks packs = GetInstalledSoundPacks();
  ASSERT_EQ(packs.GetSize(), 1u);
  EXPECT_EQ(Std(packs[0].value), Widen(folder + "Foo.sndpak"));
}

TEST_F(ShopDownloadTest, AFolderThatCannotBeWrittenFailsTheInstall) {
  // A file where the folder should be: no folder can be made there, even by root.
  std::ofstream(mHome + "/locked", std::ios::binary) << "x";
  const std::string folder = mHome + "/locked/";
  chooser.answers = {folder};
  EXPECT_EQ(SelectAllAndStart(), "Install Foo?");
  const std::vector<std::string> seen = RunDownloads();
  // Shows that the pack did arrive, so the missing file below is due to the install step and not
  // to the transfer.
  EXPECT_NE(std::find_if(seen.begin(), seen.end(),
                         [](const std::string& text) { return text.rfind("Downloading (", 0) == 0; }),
            seen.end())
      << "the transfer ran";
  EXPECT_FALSE(std::filesystem::exists(folder + "Foo.sndpak"));
  EXPECT_TRUE(GetInstalledSoundPacks().Empty());
}

TEST_F(ShopDownloadTest, APackAlreadyInTheFolderInstallsWithoutATransfer) {
  const std::string folder = mHome + "/there/";
  std::filesystem::create_directories(folder);
  // Written under the file name in the pack's address, since that is the name looked for in the
  // chosen folder.
  std::ofstream(folder + "Foo.sndpak", std::ios::binary) << sPack;
  chooser.answers = {folder};
  EXPECT_EQ(SelectAllAndStart(), "Install Foo?");
  EXPECT_TRUE(!ORV::DownloadManager::IsAwake() || ORV::DownloadManager::Wake().GetActive().Empty()) << "no transfer";
  const InstalledSoundPacks packs = GetInstalledSoundPacks();
  ASSERT_EQ(packs.GetSize(), 1u);
  EXPECT_EQ(Std(packs[0].value), Widen(folder + "Foo.sndpak"));
}

}  // namespace
}  // namespace Plexa::Nimbus

namespace Plexa::Nimbus {
namespace {

/// The downloads with a running plug-in instance (the sampler's test engine
/// on a standalone host), whose network hears what the install posts and
/// whose engine module's analytics object counts the install event.
class ShopInstanceDownloadTest : public ShopDownloadTest {
 protected:
  void SetUp() override {
    ShopDownloadTest::SetUp();
    // A failed assertion in the base SetUp only leaves that function, so the state has to be asked
    // for here before an instance is opened.
    if (IsSkipped() || HasFatalFailure()) return;
    // The instance belongs to instances; this is a borrowed pointer, cleared in TearDown before
    // its owner lets go.
    instance = &instances.Open();
  }
  void TearDown() override {
    instance = nullptr;
    instances.Clear();
    ShopDownloadTest::TearDown();
  }

  /// The network's unread messages, taken.
  std::vector<std::wstring> Messages() {
    Nodal::Network& network = static_cast<Nodal::Network&>(instance->GetNetwork());
    std::vector<std::wstring> texts;
    // Each call takes one message out, and an empty text marks the end. Tests call this once
    // beforehand to drop what opening the instance has posted.
    for (Vantor::WString text = network.GetNextMessage(); !text.Empty(); text = network.GetNextMessage())
      texts.push_back(Std(text));
    return texts;
  }
  /// How often the instance's module logged the install event.
  unsigned int InstallEvents() const {
    // Answers 0 without an analytics object as well as without a logged event, which is why the
    // first test asserts that the object exists.
    const ORV::Analytics::Instance* analytics = instance->GetEngine().GetAnalytics();
    if (!analytics) return 0;
    const unsigned int* count = analytics->GetEvents().SearchValue(Vantor::Key32(kInstallEvent), nullptr);
    return count ? *count : 0;
  }

  Plexa::Testing::SamplerInstances instances;
  Plexa::Testing::SamplerInstance* instance = nullptr;
};

TEST_F(ShopInstanceDownloadTest, AnInstalledDownloadIsLoggedAndAnnouncedToTheInstance) {
  ASSERT_NE(instance->GetEngine().GetAnalytics(), nullptr) << "the instance runs with the shell library";
  Messages();
  chooser.answers = {mHome + "/packs/"};
  EXPECT_EQ(SelectAllAndStart(), "Install Foo?");
  RunDownloads();
  // A success is announced with the product's name from the client data; the failure in the next
  // test names the file instead.
  EXPECT_EQ(Messages(), std::vector<std::wstring>{L"Installed Foo"});
  EXPECT_EQ(InstallEvents(), 1u);
}

TEST_F(ShopInstanceDownloadTest, AFailedInstallIsAnnouncedByItsFileNameAndNotLogged) {
  std::ofstream(mHome + "/locked", std::ios::binary) << "x";
  Messages();
  chooser.answers = {mHome + "/locked/"};
  EXPECT_EQ(SelectAllAndStart(), "Install Foo?");
  RunDownloads();
  EXPECT_EQ(Messages(), std::vector<std::wstring>{L"Could not install Foo.sndpak"});
  EXPECT_EQ(InstallEvents(), 0u);
}

TEST_F(ShopInstanceDownloadTest, APackAlreadyThereIsAnnouncedWithoutADownload) {
  const std::string folder = mHome + "/there/";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "Foo.sndpak", std::ios::binary) << sPack;
  Messages();
  chooser.answers = {folder};
  EXPECT_EQ(SelectAllAndStart(), "Install Foo?");
  // Read without RunDownloads, because the announcement is made while the download is being
  // started.
  EXPECT_EQ(Messages(), std::vector<std::wstring>{L"Installed Foo"});
  EXPECT_EQ(InstallEvents(), 0u) << "the event belongs to a finished download";
}

}  // namespace
}  // namespace Plexa::Nimbus
