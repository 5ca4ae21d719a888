/*
 * Drives the resources panel through clicks, drops, keys and menus, and checks its texts, the
 * local paths it stores and the changes it sends to the product database. Two tests need no frame
 * and check the panel's static text functions. Most others open a frame on a recording database,
 * select product 1001 and alter the local file or the server's bytes, then lay the frame out
 * before reading the panel. The last fixture swaps in a shop over a running server, to show that
 * an upload arrives there as the record's chunk.
 */
#include "instrument/ui/AdminResourcesPanel.h"

#include "framework/core/Checksum.h"
#include "framework/core/Conversions.h"
#include "framework/gui/tree/Window.h"
#include "framework/gui/tree/tests/QuietWindow.h"
#include "framework/gui/widgets/ContextMenu.h"
#include "framework/system/KeyCode.h"
#include "framework/system/linux/App.h"
#include "instrument/ui/tests/AdminPanelTesting.h"
#include "instrument/ui/tests/ContentPreparationTesting.h"
#include "instrument/ui/tests/ServerWritesTesting.h"
#include "instrument/ui/tests/ViewManagerTesting.h"
#include "services/nimbus/RecordKeys.h"
#include "services/quarry/Cloud.h"
#include "services/quarry/MetaData.h"
#include "shell/GlobalSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The admin frame's "Resources" tab over a shop whose product database keeps
// what it is asked to change: labels, the match, drops, saving and uploading,
// and the state a new frame restores.

namespace Plexa::Nimbus {
namespace {

namespace GLX = Vantor::GLX;
using Panel = Admin::ResourcesPanel;
using Bytes = Vantor::Array<unsigned char>;
using Testing::ScriptedPanel;
using Testing::Std;
using Testing::Wide;

using ResourcesPanelTest = Testing::AdminPanelTest;

/// 262144 bytes whose checksum's bytes, least significant first, are 4d 3c 2b 1a.
std::string QuarterMegabyte() {
  // A quarter of 1048576 bytes, so the size reads 0.25mb. The length is a multiple of four, so the
  // checksum loop below has no odd bytes left over.
  std::string bytes(262144, '\0');
  // Leaves the last four bytes zero; they are filled in once the sum of the others is known.
  for (std::size_t i = 0; i + 4 < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 3);
  // The sum's last step: h = h × 33 + w, so the last word picks the checksum.
  std::uint32_t h = 5381;
  for (std::size_t at = 0; at + 4 < bytes.size(); at += 4) {
    std::uint32_t word = 0;
    std::memcpy(&word, bytes.data() + at, 4);
    h = h * 33u + word;
  }
  // Solves the last step for its word. The checksum is the final h less the starting 5381, so h *
  // 33 + last must come to 0x1A2B3C4D + 5381. Unsigned arithmetic wraps at 32 bits, so a fitting
  // word exists whatever h is.
  const std::uint32_t last = 0x1A2B3C4Du + 5381u - h * 33u;
  std::memcpy(bytes.data() + bytes.size() - 4, &last, 4);
  return bytes;
}

TEST(ResourcesPanelTextTest, SidesReadTheirChecksumAndSizeOrNotFound) {
  const std::string quarter = QuarterMegabyte();
  const Bytes bytes(Vantor::ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(quarter.data()),
                                                                  static_cast<unsigned int>(quarter.size())));
  // Proves the helper against the real checksum function first, so a later mismatch in the text
  // points to the formatting.
  ASSERT_EQ(Vantor::Data::CalculateChecksum32(bytes.GetView()), 0x1A2B3C4Du);
  EXPECT_EQ(Std(Panel::DescribeBytes(bytes.GetView())), L"4d3c2b1a (0.25mb)");
  const unsigned char one[] = {0x41};
  const std::uint32_t sum = Vantor::Data::CalculateChecksum32({one, 1});
  wchar_t expected[32];
  // Prints the lowest byte first, as the panel does: 0x1A2B3C4D reads 4d3c2b1a. The size is
  // rounded to two places, so a single byte shows as 0.00mb.
  std::swprintf(expected, 32, L"%02x%02x%02x%02x (0.00mb)", sum & 0xFF, sum >> 8 & 0xFF, sum >> 16 & 0xFF, sum >> 24);
  EXPECT_EQ(Std(Panel::DescribeBytes({one, 1})), expected);
  // Empty content gets neither checksum nor size.
  EXPECT_EQ(Std(Panel::DescribeBytes({})), L"Not found");
}

TEST(ResourcesPanelTextTest, TheResourcesTheirTypesAndTheRefusalTexts) {
  const char* names[] = {"CoverArt", "Background", "Summary", "Description", "Specs"};
  const Panel::ResourceType types[] = {Panel::kImageResource, Panel::kImageResource, Panel::kTextResource,
                                       Panel::kTextResource, Panel::kTextResource};
  // Both arrays are indexed up to kResourceCount, so a new resource needs an entry in names and in
  // types, in the panel's order.
  for (unsigned int i = 0; i < Panel::kResourceCount; ++i) {
    EXPECT_EQ(std::string(Panel::kResourceIDs[i].name.begin(), Panel::kResourceIDs[i].name.end()), names[i]);
    EXPECT_EQ(Panel::TypeOf(Panel::kResourceIDs[i]), types[i]) << names[i];
  }
  // Pins the key's number, which the saved state holds as bytes; the test of restored states
  // spells it out as 8B 64 12 CC.
  EXPECT_EQ(kCoverArt.GetKey().GetValue(), 0xCC12648Bu);
  EXPECT_EQ(Std(Panel::DescribeInvalidType(Panel::kImageResource)), L"Invalid file type (*.jpg, *.png supported)");
  EXPECT_EQ(Std(Panel::DescribeInvalidType(Panel::kTextResource)), L"Invalid file type (*.txt supported)");
  // 7 is neither of the two types; whatever is not the image type gets the text message.
  EXPECT_EQ(Std(Panel::DescribeInvalidType(7)), L"Invalid file type (*.txt supported)");
}

TEST_F(ResourcesPanelTest, TheFrameHasAResourcesTabAfterContent) {
  OpenFrame();
  ASSERT_EQ(frame->GetTabGroup().GetPages().GetItemCount(), 2u);
  EXPECT_TRUE(frame->GetTabGroup().GetPages().GetItem(1).IsA<Panel>());
  EXPECT_EQ(Resources().GetResourceKey(), kCoverArt.GetKey());
  EXPECT_EQ(Resources().GetSide(), Panel::kLocalSide);
}

TEST_F(ResourcesPanelTest, WithoutAProductNothingIsReadOrHandled) {
  OpenFrame();
  Panel& panel = Resources();
  EXPECT_TRUE(panel.GetLocalBytes().Empty());
  EXPECT_TRUE(panel.GetCloudBytes().Empty());
  EXPECT_TRUE(Testing::ChildrenOf(panel.GetPreviewArea()).empty()) << "the preview area is empty";
  GLX::Event f5(GLX::MsgID::kKeyDown);
  Vantor::Data::Detail::Setter<Vantor::System::KeyCode>::Set(f5, GLX::Property::kKeycode, Vantor::System::kKeyF5);
  // False leaves the key to others; with a product selected the same key is handled.
  EXPECT_FALSE(panel.OnMessage(panel, f5));
  DropOn(2, Write("summary.txt", "hello"));
  EXPECT_EQ(Local(kSummary), L"(none)") << "a drop without a product does nothing";
  // The drop is ignored silently, without the dialog a wrong file type brings.
  EXPECT_TRUE(notes.empty());
}

TEST_F(ResourcesPanelTest, EachSideShowsItsChecksumAndSizeAndEqualFilesMatch) {
  SelectFoo();
  Panel& panel = Resources();
  EXPECT_EQ(TextOf(panel.GetLocalButton()), L"Not found");
  EXPECT_EQ(TextOf(panel.GetCloudButton()), L"Not found");
  EXPECT_TRUE(panel.GetMatch().CheckState(GLX::kSelected)) << "two missing files match";
  // A button outside the tree has the null object as its parent, not a null pointer, hence IsNull.
  EXPECT_TRUE(GLX::Core::IsNull(panel.GetUploadButton().GetParent())) << "no upload without local content";

  const std::string quarter = QuarterMegabyte();
  frame->SetLocal(1001, kCoverArt.GetKey(), Wide(Write("cover.png", quarter)));
  // A changed local path needs only a new layout, while changed server bytes need F5 or Update, as
  // below.
  Frame();
  EXPECT_EQ(TextOf(panel.GetLocalButton()), L"4d3c2b1a (0.25mb)");
  EXPECT_FALSE(panel.GetMatch().CheckState(GLX::kSelected));
  // The upload button is a child of the local side's button while there is something to send.
  EXPECT_EQ(&panel.GetUploadButton().GetParent(), &panel.GetLocalButton()) << "the local side has content";

  WriteCloud(kCoverArt.GetKey(), quarter);
  GLX::Event f5(GLX::MsgID::kKeyDown);
  Vantor::Data::Detail::Setter<Vantor::System::KeyCode>::Set(f5, GLX::Property::kKeycode, Vantor::System::kKeyF5);
  EXPECT_TRUE(panel.OnMessage(panel, f5));
  Frame();
  EXPECT_EQ(TextOf(panel.GetCloudButton()), L"4d3c2b1a (0.25mb)");
  EXPECT_TRUE(panel.GetMatch().CheckState(GLX::kSelected));

  std::string changed = quarter;
  // Flips one bit and keeps the length, so the sizes still agree and only the content can tell the
  // two sides apart.
  changed[1000] ^= 1;
  WriteCloud(kCoverArt.GetKey(), changed);
  panel.Update();
  Frame();
  EXPECT_FALSE(panel.GetMatch().CheckState(GLX::kSelected)) << "one byte differs";
}

TEST_F(ResourcesPanelTest, DroppedFilesMustCarryOneOfTheResourcesExtensionsExactly) {
  SelectFoo();
  // The extension is compared with its case, so PNG is refused where png is taken. The drop still
  // counts as handled, and the refusal is told in a dialog.
  EXPECT_TRUE(DropOn(0, Write("cover.PNG", "\x89PNG data")));
  EXPECT_EQ(notes, std::vector<std::wstring>{L"Invalid file type (*.jpg, *.png supported)"});
  EXPECT_EQ(Local(kCoverArt), L"(none)");

  notes.clear();
  DropOn(1, Write("back.png", "\x89PNG data"));
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(Resources().GetResourceKey(), kBackground.GetKey()) << "the drop chose its resource";
  EXPECT_EQ(Local(kBackground), Std(Wide(files + "back.png")));

  DropOn(2, Write("summary.txt", "Some words."));
  EXPECT_EQ(Resources().GetResourceKey(), kSummary.GetKey());
  EXPECT_EQ(Local(kSummary), Std(Wide(files + "summary.txt")));
  EXPECT_TRUE(notes.empty());

  // The type is judged by the resource under the drop: the picture accepted for the background is
  // refused for the description.
  DropOn(3, files + "back.png");
  EXPECT_EQ(notes, std::vector<std::wstring>{L"Invalid file type (*.txt supported)"});
  EXPECT_EQ(Resources().GetResourceKey(), kSummary.GetKey()) << "a refused drop leaves the resource";
}

TEST_F(ResourcesPanelTest, AFileDroppedOnThePanelItselfIsTakenWhateverItsType) {
  SelectFoo();
  Panel& panel = Resources();
  // Starts on the cloud side so that the drop's switch back to the local side can be seen.
  Click(panel.GetCloudButton());
  ASSERT_EQ(panel.GetSide(), Panel::kCloudSide);
  Vantor::Reference<Testing::Paths> paths(*new (Vantor::Heap{}) Testing::Paths());
  paths->GetValue().Append(Wide(Write("notes.bin", "raw")));
  GLX::Event drop(GLX::MsgID::kDropExternal);
  Vantor::Data::Detail::Setter<Vantor::Object>::Set(drop, GLX::Property::kData, *paths);
  // Emit returns the object that handled the event, here the panel itself. Such a drop goes to the
  // resource already chosen, the cover, with no look at the extension.
  EXPECT_EQ(&panel.Emit(drop), &panel);
  Frame();
  EXPECT_EQ(Local(kCoverArt), Std(Wide(files + "notes.bin")));
  EXPECT_EQ(panel.GetSide(), Panel::kLocalSide);
  EXPECT_TRUE(notes.empty());
  // A folder is no file.
  paths->GetValue()[0] = Wide(files);
  EXPECT_EQ(&panel.Emit(drop), &panel) << "handled all the same";
  // The path from the first drop stays.
  EXPECT_EQ(Local(kCoverArt), Std(Wide(files + "notes.bin")));
}

/// The entries of the menu a right click on the preview area opens, "!" after a disabled one.
std::vector<std::string> PreviewMenu(Panel& panel) {
  GLX::Event press(GLX::MsgID::kMouseDown);
  Vantor::Data::Detail::Setter<bool>::Set(press, GLX::Property::kRmb, true);
  // An EXPECT, since a fatal assertion cannot be used in a function that returns a value.
  EXPECT_EQ(&panel.GetPreviewArea().Emit(press), &panel);
  std::vector<std::string> entries;
  // No menu opened gives an empty list, which no test here expects.
  if (!GLX::ContextMenu::st_self) return entries;
  for (GLX::Object* entry : Testing::ChildrenOf(GLX::ContextMenu::st_self->GetContent())) {
    const Vantor::WString& text = GLX::GetText(*entry, Vantor::Key32());
    entries.push_back(std::string(text.begin(), text.end()) + (entry->CheckState(GLX::kDisabled) ? "!" : ""));
  }
  // The open menu is reached through a static pointer, so it is closed before the next call can
  // read its entries.
  GLX::CloseContextMenu();
  return entries;
}

TEST_F(ResourcesPanelTest, ThePreviewsMenuOffersWhatTheShownSideCanDoAndMoreWithShift) {
  SelectFoo();
  // The menu test puts the tree into a window before it opens a menu, which the other panel tests
  // do without.
  const Vantor::Reference<GLX::Core::Window, false> window(new (Vantor::Heap{}) GLX::Testing::QuietWindow());
  window->SetContent(*root);
  Frame();
  Panel& panel = Resources();
  auto& app = Vantor::System::Linux::App::GetInstance();
  // The modifier keys belong to the app's single instance, so the test sets them itself instead of
  // relying on what they were.
  app.SetModifierKeys(0);
  EXPECT_EQ(PreviewMenu(panel), (std::vector<std::string>{"Open", "Upload!"})) << "no local file to upload";
  frame->SetLocal(1001, kCoverArt.GetKey(), Wide(Write("cover.jpg", "\xFF\xD8 cover")));
  Frame();
  EXPECT_EQ(PreviewMenu(panel), (std::vector<std::string>{"Open", "Upload"}));
  app.SetModifierKeys(Vantor::System::kModifierShift);
  EXPECT_EQ(PreviewMenu(panel), (std::vector<std::string>{"Open", "Upload", "Forget Local"}));
  Click(panel.GetCloudButton());
  // Shift is still set from above. With nothing on the server Save Local is disabled, while Delete
  // on Server stays enabled.
  EXPECT_EQ(PreviewMenu(panel), (std::vector<std::string>{"Open", "Save Local!", "Delete on Server"}));
  app.SetModifierKeys(0);
  WriteCloud(kCoverArt.GetKey(), "\xFF\xD8 the server's cover");
  panel.Update();
  Frame();
  EXPECT_EQ(PreviewMenu(panel), (std::vector<std::string>{"Open", "Save Local"}));
}

TEST_F(ResourcesPanelTest, SaveLocalProposesTheServerCopysTypeAndNeedsFiveBytes) {
  SelectFoo();
  ScriptedPanel chooser;
  Panel* panel = &Resources();
  // The scripted chooser answers in place of a real file dialog and records the titles and types
  // it is asked with.
  panel->SetFilePanel(chooser);
  struct Case {
    unsigned int resource;
    std::string bytes;
    const wchar_t* type;  ///< null: nothing is asked
  };
  // The first two share the image resource and differ only in their leading bytes, so the proposed
  // type comes from the content. The last has 4 bytes, one short of the five that saving needs.
  const Case cases[] = {
      {0, std::string("\x89PNG\r\n\x1a\n", 8), L"png"},
      {0, std::string("\xFF\xD8\xFF\xE0 jfif", 9), L"jpg"},
      {2, "A summary.", L"txt"},
      {0, std::string("\x89PNG", 4), nullptr},
  };
  for (const Case& c : cases) {
    const Descriptor& resource = Panel::kResourceIDs[c.resource];
    Click(panel->GetResourceButton(c.resource));
    // Written before the click on the cloud button, so the panel shows the new bytes when
    // SaveLocal looks at them.
    WriteCloud(resource.GetKey(), c.bytes);
    Click(panel->GetCloudButton());
    ASSERT_EQ(panel->GetSide(), Panel::kCloudSide);
    // Cleared for each case, or the titles of an earlier one would hide that the short file asked
    // nothing.
    chooser.titles.clear();
    chooser.types.clear();
    chooser.answer = Wide(files + "saved-" + std::to_string(c.resource));
    panel->SaveLocal();
    Frame();
    if (!c.type) {
      EXPECT_TRUE(chooser.titles.empty()) << "4 bytes are not saved";
      continue;
    }
    ASSERT_EQ(chooser.titles, std::vector<std::wstring>{L"Save Resource"});
    EXPECT_EQ(chooser.types, std::vector<std::wstring>{c.type});
    // Saving turns the panel to the local side, which is why each case clicks the cloud button
    // again.
    EXPECT_EQ(panel->GetSide(), Panel::kLocalSide) << "the saved file is shown";
    const std::wstring local = Local(resource);
    std::ifstream saved(std::string(local.begin(), local.end()), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), std::istreambuf_iterator<char>()), c.bytes);
  }
  // The chooser is a local of this test and ends before the fixture's TearDown, so the panel must
  // not keep it.
  panel->SetFilePanel(GLX::GetSystemFilePanel());
}

TEST_F(ResourcesPanelTest, UploadSendsTheLocalFileAsTheRecordsChunkAndDeleteSendsItEmpty) {
  SelectFoo();
  Panel& panel = Resources();
  // Called directly because the upload button is not in the tree without a local file.
  panel.UploadResource();
  EXPECT_TRUE(products->changes.empty()) << "no local file, nothing to send";
  frame->SetLocal(1001, kCoverArt.GetKey(), Wide(Write("cover.jpg", "\xFF\xD8 cover")));
  Frame();
  Click(panel.GetUploadButton());
  ASSERT_EQ(products->changes.size(), 1u);
  // The change names the record, 1, and not the product ID, 1001.
  EXPECT_EQ(products->changes[0].uid, 1u);
  // The chunk goes alone, so an upload leaves the record's metadata out of the change.
  ASSERT_EQ(products->changes[0].fields.GetSize(), 1u);
  EXPECT_EQ(products->changes[0].fields[0].key, kCoverArt.GetKey());
  // Two marker bytes and the six characters of " cover" make 8.
  EXPECT_EQ(products->changes[0].fields[0].value.GetSize(), 8u);
  panel.DeleteOnServer();
  ASSERT_EQ(products->changes.size(), 2u);
  EXPECT_EQ(products->changes[1].fields[0].key, kCoverArt.GetKey());
  EXPECT_TRUE(products->changes[1].fields[0].value.Empty()) << "an empty chunk deletes it";
  panel.ForgetLocal();
  Frame();
  // Forgetting leaves an entry with an empty path; a resource that never had one reads "(none)".
  EXPECT_EQ(Local(kCoverArt), L"");
}

TEST_F(ResourcesPanelTest, TheServersCopyIsFetchedOncePerProductAndResourceUntilARefresh) {
  SelectFoo();
  // The number of fetches during selection is not fixed, so the test compares with this count
  // instead of an exact one.
  const int first = products->fetches;
  EXPECT_GE(first, 1);
  Resources().Update();
  Frame();
  EXPECT_EQ(products->fetches, first) << "the same pair is not fetched again";
  // A new resource makes a new pair with the same product, so the count has to rise.
  Click(Resources().GetResourceButton(3));
  EXPECT_EQ(Resources().GetResourceKey(), kDescription.GetKey());
  EXPECT_GT(products->fetches, first);
}

TEST_F(ResourcesPanelTest, ANewFrameReopensOnTheResourceAndSide) {
  SelectFoo();
  Click(Resources().GetResourceButton(4));
  Click(Resources().GetCloudButton());
  // The panel's state has to outlive the frame: the next frame reads the resource and side back
  // from the settings.
  CloseFrame();
  OpenFrame();
  EXPECT_EQ(Resources().GetResourceKey(), kSpecs.GetKey());
  EXPECT_EQ(Resources().GetSide(), Panel::kCloudSide);
  CloseFrame();
  // A state too short, of no resource or with a side of neither kind leaves the start.
  for (const Bytes& state : {Bytes{1, 2, 3, 4}, Bytes{1, 2, 3, 4, 0}, Bytes{0x8B, 0x64, 0x12, 0xCC, 2}}) {
    OpenFrame();
    // Clears the frame's own pages, so the panel built below is the one that reads the stored
    // state.
    frame->GetTabGroup().Clear();
    ORV::StoreSetting(frame->GetLocalSettings(), Admin::kResources, Bytes(state));
    Vantor::Reference<Panel, false> restored(new (Vantor::Heap{}) Panel(*frame));
    EXPECT_EQ(restored->GetResourceKey(), kCoverArt.GetKey());
    EXPECT_EQ(restored->GetSide(), Panel::kLocalSide);
    // Let go before CloseFrame, because the panel was built on the frame.
    restored = nullptr;
    CloseFrame();
  }
}

/// The frame's shop over the products repository of a real quarry-server,
/// signed in as its administrator, with product 1001 added there.
class ResourcesPanelServerTest : public ResourcesPanelTest {
 protected:
  // The server's repository and the session's Retrieve have to use the same key.
  static constexpr std::uint32_t kProductsKey = 11;
  // Starts one server for the whole suite. Host and certificate go into AdminShell's statics
  // before the first SetUp, and TearDownTestSuite clears them so that later suites do not go on
  // using a server that is gone.
  static void SetUpTestSuite() {
    sServer = new Quarry::Testing::QuarryServer(
        {{kProductsKey, R"(<Schema><Properties title="Products" write="9" admin="9"/><Structure><CString id="Name"/>
<CString id="Volume"/><UInt32 id="Type"/><ArrayUInt32 id="Relevance"/><UInt32 id="ProductID"/>
<CString id="ContentURL"/></Structure></Schema>)"}});
    Testing::AdminShell::sHost = sServer->GetHost();
    Testing::AdminShell::sCertificate = sServer->GetCertificate();
  }
  static void TearDownTestSuite() {
    Testing::AdminShell::sHost.clear();
    Testing::AdminShell::sCertificate.clear();
    delete sServer;
    sServer = nullptr;
  }
  void SetUp() override {
    // An empty host means the server did not start. This is a failure and not a skip, and it comes
    // before anything is built on the connection.
    ASSERT_FALSE(sServer->GetHost().empty()) << "quarry-server and openssl run the tests' server";
    ResourcesPanelTest::SetUp();
    Quarry::Cloud::RegisterNamespace(*session, Vantor::CStringView(Quarry::Testing::kSpace, 4));
    ASSERT_TRUE(Quarry::Testing::SignInAs("admin@example.com", "secret09"));
    cloud = &session->Retrieve(Vantor::Key32(Quarry::Testing::kSpace), Vantor::Key32(kProductsKey));
    // Waits for the repository to settle before the first write to it.
    ASSERT_TRUE(Settled());
    Vantor::Data::Dynamic record;
    Quarry::SetMetaData(record, Quarry::DataType::kCString, kName, Vantor::CStringView("Foo", 3), false);
    Quarry::SetMetaData(record, Quarry::DataType::kCString, kVolume, Vantor::CStringView("FooVol", 6), false);
    Quarry::SetMetaData(record, Quarry::DataType::kUInt32, kProductID, 1001u, false);
    Quarry::Database::Fields fields;
    // The three values are encoded together into the single metadata field, the form in which a
    // record is added.
    fields.Retrieve(Quarry::kMetaData) = Quarry::EncodeMetaData(record);
    ASSERT_TRUE(cloud->AddItem(fields));
    ASSERT_TRUE(Settled());
    ASSERT_EQ(cloud->GetTable().GetRecordCount(), 1u) << "the synchronisation brings the product";
    // Replaces the shop the base fixture uses, before the test opens a frame on it. The products
    // now come from the server, while the content database stays the recording one.
    shop = new (Vantor::Heap{}) Shop(static_cast<Quarry::Cloud::CloudDB&>(*cloud), *content,
                                     *Quarry::Database::GetColumnByID(content->GetTable(), kVolume));
  }
  void TearDown() override {
    // Outstanding requests are finished while the frame, shop and database still exist; then these
    // go in the order of use, the database last.
    Quarry::Testing::ServiceClient::Settle();
    CloseFrame();
    shop = nullptr;
    cloud = nullptr;
    ResourcesPanelTest::TearDown();
  }

  bool Settled() { return Testing::SettleWrites(*cloud); }
  static std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const char byte : bytes) {
      // The cast matters where char is signed: 0xFF would be -1 and index before the digits. As
      // unsigned it gives ff, and 0xD8 gives d8.
      text.push_back(digits[static_cast<unsigned char>(byte) >> 4]);
      text.push_back(digits[static_cast<unsigned char>(byte) & 0xF]);
    }
    return text;
  }

  static inline Quarry::Testing::QuarryServer* sServer = nullptr;
  Vantor::Reference<Quarry::Database> cloud;
};

TEST_F(ResourcesPanelServerTest, UploadReachesTheServersRecordAsItsChunk) {
  SelectFoo();
  ASSERT_EQ(frame->GetSelectedProduct(), 1001u);
  ASSERT_EQ(frame->GetSelectedRecord(), 1u) << "the record the server gave";
  // The length is given as 12: two marker bytes and ten characters.
  const std::string cover("\xFF\xD8 the cover", 12);
  frame->SetLocal(1001, kCoverArt.GetKey(), Wide(Write("cover.jpg", cover)));
  // The layout brings the upload button into the tree, so that it can be clicked.
  Frame();
  Click(Resources().GetUploadButton());
  ASSERT_TRUE(Settled());
  const std::vector<std::string> writes = Testing::StoredWrites(*sServer, kProductsKey);
  ASSERT_EQ(writes.size(), 2u) << "the product's add, then the upload";
  // The stored line names the record, then the chunk's key and its bytes in hex, here beginning
  // ffd820746865.
  EXPECT_EQ(writes[1], "change 1 " + Testing::KeyText(kCoverArt.GetKey()) + "=" + Hex(cover));
}

}  // namespace
}  // namespace Plexa::Nimbus
