/*
 * Checks the admin frame from its plain functions up to exchanges with a real server process. The
 * early tests call the key, text, collection and task code directly; the later ones share fixtures
 * that stack a shop, a frame and then a server on top of the shell's fixture. Control in the frame
 * tests runs in steps: a test stores a setting or emits an event, Frame() runs the update pass,
 * and clock or timer ticks carry background work to its end before anything is compared.
 * Notifications that reach the root are gathered as text, which is how server replies are seen.
 * Fixture order matters throughout, because the service address must be set before the shell
 * starts.
 */
#include "instrument/ui/Admin.h"

#include "framework/core/Conversions.h"
#include "framework/core/file/PropertySheetFormat.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/widgets/AbstractList.h"
#include "framework/gui/widgets/tests/SplitPanes.h"
#include "framework/system/Library.h"
#include "framework/system/primitives/Thread.h"
#include "instrument/ui/AdminContentPanel.h"
#include "instrument/ui/Shop.h"
#include "instrument/ui/ShopView.h"
#include "instrument/ui/VolumeCode.h"
#include "instrument/ui/tests/AdminTesting.h"
#include "instrument/ui/tests/AuditionRig.h"
#include "instrument/ui/tests/ShopTesting.h"
#include "services/nimbus/RecordKeys.h"
#include "services/quarry/DatabaseViewImpl.h"
#include "services/quarry/tests/CloudTesting.h"
#include "shell/Property.h"
#include "shell/StyledType.h"
#include "shell/Wizard.h"
#include "framework/gui/widgets/Form.h"
#include "framework/gui/widgets/TextEdit.h"
#include "instrument/ui/tests/ViewManagerTesting.h"
#include "instrument/ui/tests/ViewSweep.h"
#include "instrument/ui/Styles.h"
#include "shell/GlobalSettings.h"
#include "shell/Graphics.h"
#include "shell/Library.h"
#include "shell/Notifications.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

// The admin frame over the shop's products: its local settings, the product
// it follows, and the content panel's background collection.

namespace Plexa::Nimbus {
namespace {

namespace GLX = Vantor::GLX;
using Panel = Admin::ContentPanel;
using NameRowOf = ORV::StyledType<ORV::Property<GLX::Object, GLX::TextEdit, GLX::Label>, 3>;

// Copies character by character into a standard string, which gtest can compare with a wide
// literal and print when they differ.
std::wstring Std(const Vantor::WString& text) { return std::wstring(text.begin(), text.end()); }
// Each char becomes one wchar_t with no decoding, so the result is the same text for ASCII only.
// It serves for expected paths built from narrow strings.
std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }
Vantor::WString Wide(const std::string& text) { return Vantor::ToWString(Testing::View(text)); }

// Writes two lower-case digits per byte, high half first, so 0x0B becomes "0b" and the text "abc"
// becomes "616263".
std::string Hex(const std::string& text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  // The unsigned type matters: a signed byte such as 0xE9 would be negative, and its shifted value
  // would index before kDigits. Unsigned, it gives 14 and 9, thus "e9".
  for (const unsigned char c : text) {
    hex.push_back(kDigits[c >> 4]);
    hex.push_back(kDigits[c & 15]);
  }
  return hex;
}


/// The products of the admin tests: the file type kf (and one that differs only in case).
constexpr char kAdminProductSchema[] = R"(<S><Properties types="kf;KF"/><Structure><CString id="Name"/>
<CString id="Volume"/><UInt32 id="Type"/><ArrayUInt32 id="Relevance"/><UInt32 id="ProductID"/>
<CString id="ContentURL"/></Structure></S>)";

// The expected codes fit a hash that starts at 5381 and, for each byte, multiplies by 33 and adds
// it. The empty name leaves 5381, 0x1505, written lowest byte first as "05150000". For "abc" the
// value is 0x0B885C8B, hence "8b5c880b". The byte 0xE9 counts as -23: 177573 - 23 is 177550,
// 0x0002B58E.
TEST(VolumeCodeTest, TheCodeIsTheKeyOfTheBytesLowestByteFirst) {
  struct Case {
    const char* name;
    const char* code;
  };
  // 0xE9 as a signed byte: the key any narrow name gets. Unsigned bytes gave
  // "8eb60200" for it, so creating and publishing named two volumes.
  const Case cases[] = {{"abc", "8b5c880b"}, {"", "05150000"}, {"\xE9", "8eb50200"}};
  for (const Case& c : cases) {
    const Vantor::CString code = MakeVolumeCode(Vantor::CStringView(c.name));
    EXPECT_EQ(std::string(code.begin(), code.end()), c.code) << c.name;
  }
}

// Id and key are two further hash steps of times 33 plus the value. With both zero the steps still
// multiply, which gives the base 0xE82CBA90. The id goes through one more multiplication than the
// key, so 7 and 5 add 33 * 7 + 5 = 236.
TEST(AdminLocalKeyTest, TheKeyContinuesTheHashOfLocalWithIdAndKey) {
  EXPECT_EQ(Admin::GetLocalKey(0, Vantor::Key32(0u)).GetValue(), 0xE82CBA90u);
  EXPECT_EQ(Admin::GetLocalKey(7, Vantor::Key32(5u)).GetValue(), 0xE82CBA90u + 33u * 7u + 5u);
  // The largest id is -1 in 32-bit arithmetic, so its step takes 33 away from the base; the sum
  // wraps and does not widen.
  EXPECT_EQ(Admin::GetLocalKey(0xFFFFFFFFu, kContent).GetValue(), 0xE82CBA90u - 33u + kContent.GetValue());
}

TEST(ContentPanelTextTest, ProgressAndSummaryReadAsTheUserSeesThem) {
  struct Progress {
    float value;
    const wchar_t* text;
  };
  // The cases cover the edges of the range: zero and negative progress show the waiting text, a
  // value above one is held at 100.0%, and 12.34% is cut to one decimal.
  for (const Progress& c : {Progress{0.5f, L"Encoding 50.0%"}, Progress{0, L"Please wait..."},
                            Progress{-1, L"Please wait..."}, Progress{2, L"Encoding 100.0%"},
                            Progress{0.1234f, L"Encoding 12.3%"}})
    EXPECT_EQ(Std(Panel::FormatProgress(c.value)), c.text) << c.value;
  // A mb is 1048576 bytes here, and the word "files" stays plural even for a count of one.
  EXPECT_EQ(Std(Panel::FormatSummary(3, 3 * 1048576ull)), L"3 files, 3.00 mb");
  EXPECT_EQ(Std(Panel::FormatSummary(0, 0)), L"0 files, 0.00 mb");
  // 5243 bytes are just over 0.005 mb, so the total is 1.505 and a little more, which must round
  // up to 1.51 and not be cut to 1.50.
  EXPECT_EQ(Std(Panel::FormatSummary(1, 1572864ull + 5243ull)), L"1 files, 1.51 mb");
}

/// A folder of its own below the system's temporary folder, removed at the end.
class ContentFolder : public ::testing::Test {
 protected:
  // The process id and the test's name keep parallel runs and neighbouring tests apart. The folder
  // is removed before it is made, since an earlier run that broke off may have left files under
  // the same name. The closing stroke belongs to root: names are appended to it directly, and its
  // length is what Collected cuts off.
  void SetUp() override {
    root = std::filesystem::temp_directory_path().string() + "/kerf-admin-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  // Parent folders are made first because an output stream does not create them. The stream is a
  // temporary, so the file is closed and has its full size when the statement ends.
  void Write(const std::string& name, std::size_t size = 3) {
    std::filesystem::create_directories(std::filesystem::path(root + name).parent_path());
    std::ofstream(root + name, std::ios::binary) << std::string(size, 'x');
  }
  // Retrieve is called for its effect of entering the name in the set; what it returns is dropped.
  static Panel::TypeSet Types(std::initializer_list<const char*> names) {
    Panel::TypeSet types;
    for (const char* name : names) types.Retrieve(Wide(name));
    return types;
  }
  // Returns the paths relative to root. A result that is not CollectData gives a marker entry, so
  // a stopped collection cannot pass for one that found nothing, and the cast below is reached
  // only for the right type.
  std::vector<std::string> Collected(const Vantor::Object& result) {
    std::vector<std::string> paths;
    if (!result.IsA<Panel::CollectData>()) return {"<not collected>"};
    for (const Vantor::WString& path : static_cast<const Panel::CollectData&>(result).paths)
      paths.push_back(std::string(path.begin(), path.end()).substr(root.size()));
    return paths;
  }

  std::string root;
};

// Six files are written and four match. "x.Kf" and "A.KF" show that the type is compared without
// regard to case, and "deeper" comes before its parent's own file, so the rule of folders first
// holds at each level here. Four files of 3 bytes make the total of 12.
TEST_F(ContentFolder, SubFoldersComeFirstThenFilesInCaseInsensitiveOrder) {
  for (const char* name : {"z.kf", "A.KF", "notes.txt", "sub/y.kf", "sub/deeper/x.Kf", "noext"}) Write(name);
  Panel::RunFlag running;
  const Vantor::Reference<Vantor::Object> result = Panel::CollectFilesBG(running, Wide(root).GetView(), Types({"kf"}));
  EXPECT_EQ(Collected(*result), (std::vector<std::string>{"sub/deeper/x.Kf", "sub/y.kf", "A.KF", "z.kf"}));
  EXPECT_EQ(static_cast<const Panel::CollectData&>(*result).total, 12u);
}

TEST_F(ContentFolder, SizesAreSummedAndNothingMatchingIsNoFiles) {
  for (const char* name : {"a.kf", "b.kf", "c.kf"}) Write(name, 1048576);
  Panel::RunFlag running;
  const Vantor::Reference<Vantor::Object> three = Panel::CollectFilesBG(running, Wide(root).GetView(), Types({"kf"}));
  const auto& data = static_cast<const Panel::CollectData&>(*three);
  EXPECT_EQ(Std(Panel::FormatSummary(data.paths.GetSize(), data.total)), L"3 files, 3.00 mb");
  const Vantor::Reference<Vantor::Object> none = Panel::CollectFilesBG(running, Wide(root).GetView(), Types({"wav"}));
  const auto& empty = static_cast<const Panel::CollectData&>(*none);
  EXPECT_EQ(Std(Panel::FormatSummary(empty.paths.GetSize(), empty.total)), L"0 files, 0.00 mb");
  // An empty list here also proves that the result is CollectData, as the null object would have
  // come back as the marker entry. A folder that does not exist is thus an empty collection, not a
  // stopped one.
  const Vantor::Reference<Vantor::Object> missing =
      Panel::CollectFilesBG(running, Wide(root + "missing/").GetView(), Types({"kf"}));
  EXPECT_TRUE(Collected(*missing).empty()) << "a folder that cannot be listed gives no paths";
}

// The folder holds a matching file, so only the cleared flag can explain a missing result. The
// result can still be dereferenced: it is the null object, which answers IsA with false, and not a
// null pointer.
TEST_F(ContentFolder, AStoppedCollectionGivesTheNullObject) {
  Write("a.kf");
  Panel::RunFlag stopped;
  stopped.Clear();
  const Vantor::Reference<Vantor::Object> result = Panel::CollectFilesBG(stopped, Wide(root).GetView(), Types({"kf"}));
  EXPECT_FALSE(result->IsA<Panel::CollectData>());
}

// The job writes runs and progress on the worker, so both are read only after Wait has returned.
// GetResult may be called before Start, and gives the null object then.
TEST(NimbusTaskTest, TheJobRunsOnceOnItsWorkerAndItsResultWaitsForIt) {
  int runs = 0;
  Vantor::Reference<Task<Vantor::Object>> task(
      *new (Vantor::Heap{}) Task<Vantor::Object>([&runs](const Panel::RunFlag&, float& progress) {
        ++runs;
        progress = 0.25f;
        return Vantor::Reference<Vantor::Object>(*new (Vantor::Heap{}) Panel::CollectData());
      }));
  EXPECT_FALSE(task->GetResult().IsA<Panel::CollectData>()) << "the null object before the job";
  task->Start();
  task->Wait();
  EXPECT_FALSE(task->IsBusy());
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(task->GetProgress(), 0.25f);
  EXPECT_TRUE(task->GetResult().IsA<Panel::CollectData>());
}

TEST(NimbusTaskTest, ReleasingTheTaskStopsTheJobThroughItsRunFlag) {
  // Both flags are atomic since the worker writes them and the test's thread reads them, and they
  // stand outside the inner block so that they outlive the task that refers to them.
  std::atomic<bool> started{false}, sawStop{false};
  {
    Vantor::Reference<Task<Vantor::Object>> task(
        *new (Vantor::Heap{}) Task<Vantor::Object>([&](const Panel::RunFlag& running, float&) {
          started = true;
          while (running) Vantor::System::SuspendThread(1);
          sawStop = true;
          return Vantor::Reference<Vantor::Object>();
        }));
    // The block must not end before the job has begun, or the task could be released with the job
    // never run and sawStop would say nothing. The wait on started after this call ensures that.
    // Leaving the block then drops the reference, and the job's loop can end only when its flag is
    // cleared.
    task->Start();
    while (!started) Vantor::System::SuspendThread(1);
  }
  EXPECT_TRUE(sawStop) << "the release waited for the job, which saw its flag cleared";
}

/// A shop over products and content, with the admin frame it builds under a
/// root that keeps the frame's notifications.
class AdminTest : public Plexa::Testing::AuditionViewTest<Testing::AdminShell> {
 protected:
  // The base comes first because mHome and the shell must exist before the folder, the databases
  // and the widgets. Each source file holds 4 bytes, and notes.txt is the one whose type the
  // product schema does not name.
  void SetUp() override {
    AuditionViewTest::SetUp();
    source = mHome + "/Source/";
    std::filesystem::create_directories(source + "sub");
    for (const char* name : {"z.kf", "A.KF", "notes.txt", "sub/y.kf"}) std::ofstream(source + name) << "data";
    products = new (Vantor::Heap{}) Quarry::Testing::CloudDatabase(kAdminProductSchema, Vantor::Key32(11u));
    content = new (Vantor::Heap{}) Quarry::Testing::CloudDatabase(Testing::kContentSchema, Vantor::Key32(12u));
    const std::vector<unsigned char> ours = Testing::Entries({77});
    Testing::AddProduct(*products, {1, "Foo", "FooVol", ours});
    Testing::AddProduct(*products, {2, "Bar", "BarVol", ours});
    Testing::AddProduct(*products, {3, "Foo again", "FooVol2", ours});
    // The third record is of the first product too.
    const ORV::Database::Column& id = *Quarry::Database::GetColumnByID(products->GetTable(), kProductID);
    const std::uint32_t first = 1001;
    // Table index 2 is the third record. With its id overwritten to 1001, moving from row 0 to row
    // 2 changes the record but not the product, which the test of two records of one product
    // needs.
    ORV::Database::Table::RecordType(products->GetTable(), 2).Write(id, &first);
    shop = new (Vantor::Heap{})
        Shop(*products, *content, *Quarry::Database::GetColumnByID(content->GetTable(), kVolume));
    root = new (Vantor::Heap{}) GLX::Testing::Holder();
    // Keeps the text that the message carries under the empty key. Returning true marks the
    // message as handled. The handler holds this fixture's address, so TearDown drops root while
    // notes still exists.
    GLX::SetEventHandler(*root, ORV::kNotification, [this](GLX::Object&, GLX::Msg& msg) {
      notes.push_back(Std(Vantor::Data::Detail::Setter<Vantor::WString>::Get(msg, Vantor::Key32(), Vantor::WString())));
      return true;
    });
  }
  // Takes things down from the top: the frame leaves its parent, then root goes, then the shop,
  // and only then the databases the shop was built on. The shell ends last, as all the others were
  // made while it ran.
  void TearDown() override {
    CloseFrame();
    root = nullptr;
    shop = nullptr;
    content = nullptr;
    products = nullptr;
    AuditionViewTest::TearDown();
  }

  // The cast relies on the shop's builder being an Admin. The frame is hung below root before the
  // first pass, so its notifications have a way up to the handler there.
  Admin& OpenFrame() {
    frame = &static_cast<Admin&>(shop->CreateBuilder());
    frame->SetParent(*root);
    Frame();
    return *frame;
  }
  // May be called with no frame open, as TearDown does after a test that has closed its own.
  // Detaching comes before the reference is dropped, since the parent holds the frame too.
  void CloseFrame() {
    if (!frame.Get()) return;
    frame->Detach();
    frame = nullptr;
  }
  /// The update and refresh passes, as a frame runs them.
  void Frame() {
    const GLX::Core::Context access;
    GLX::Core::Object::Internal::Visit(*root);
  }
  // Page 0 is the tab titled "Content". A frame must be open, as neither the frame nor the page's
  // type is checked.
  Panel& Content() { return static_cast<Panel&>(frame->GetTabGroup().GetPages().GetItem(0)); }
  /// The results list asks for position to become the only selected row.
  void Select(unsigned int position) {
    auto& view = static_cast<Quarry::DatabaseViewImpl&>(frame->GetDatabaseView());
    GLX::Vector& list = view.GetResultsPane().GetList();
    // The loop walks a Selection of its own, built from the view's, because each deselect event
    // sent inside it changes what the view has selected.
    for (const auto& selected : Quarry::DatabaseView::Selection(view.GetSelection())) {
      GLX::Event deselect(GLX::MsgID::kListSelect);
      Vantor::Data::Detail::Setter<unsigned int>::Set(deselect, GLX::Property::kIndex, selected.key);
      Vantor::Data::Detail::Setter<bool>::Set(deselect, GLX::Property::kState, false);
      list.Emit(deselect);
    }
    GLX::Event request(GLX::MsgID::kListSelect);
    Vantor::Data::Detail::Setter<unsigned int>::Set(request, GLX::Property::kIndex, position);
    Vantor::Data::Detail::Setter<bool>::Set(request, GLX::Property::kState, true);
    list.Emit(request);
    // The pass lets the frame take up the new selection before the caller asks for its product or
    // job.
    Frame();
  }
  /// Runs frames and clock ticks until the panel's job is done; whether it was.
  bool FinishJob() {
    // With no job at all this succeeds at once, so a true result does not show that a collection
    // ran. Tests that depend on a fresh one check GetJob or the list as well.
    if (!Testing::RunJobOut(Content(), std::chrono::seconds(10))) return false;
    // One more pass after the job has gone, so that the list and the labels show its result when
    // the caller reads them.
    Frame();
    return true;
  }
  // Cuts the source folder from each path. A path shorter than source would make substr throw, so
  // this is for collections from that folder only.
  std::vector<std::string> Listed() {
    std::vector<std::string> paths;
    for (const Vantor::WString& path : Content().GetPaths())
      paths.push_back(std::string(path.begin(), path.end()).substr(source.size()));
    return paths;
  }
  std::wstring TextOf(GLX::Object& object) { return Std(GLX::GetText(object, Vantor::Key32())); }
  Vantor::File::PropertySet& Settings() { return ORV::global->GetSettings(); }

  // Ends in a stroke, like the form in which the frame stores a dropped folder, so the two can be
  // compared directly.
  std::string source;
  Vantor::Reference<Quarry::Testing::CloudDatabase, false> products;
  Vantor::Reference<Quarry::Testing::CloudDatabase, false> content;
  Vantor::Reference<Shop, false> shop;
  Vantor::Reference<GLX::Object, false> root;
  Vantor::Reference<Admin, false> frame;
  // The notification texts in order of arrival. They are not cleared between steps, so a test that
  // waits for a note can wait for the first one only.
  std::vector<std::wstring> notes;
};

// An empty text counts as stored and is different from no entry: the first gives "", the second
// the caller's default.
TEST_F(AdminTest, SetLocalThenGetLocalGivesTheTextBackAndAnEmptyValueStaysEmpty) {
  Admin& admin = OpenFrame();
  admin.SetLocal(1001, kContent, Wide("/some/where/"));
  EXPECT_EQ(Std(admin.GetLocal(1001, kContent, L"default")), L"/some/where/");
  EXPECT_EQ(Std(admin.GetLocal(1002, kContent, L"default")), L"default") << "another id";
  admin.SetLocal(1001, kContent, Vantor::WStringView());
  EXPECT_EQ(Std(admin.GetLocal(1001, kContent, L"default")), L"") << "empty, not the default";
  // The values reach up to 0xFFFF, the largest that fits 16 bits, to show that no character is
  // narrowed to a byte on the way through the settings.
  const Vantor::WString high(L"\x00E9\x4E2D\xFFFF");
  admin.SetLocal(5, Vantor::Key32(9u), high.GetView());
  EXPECT_EQ(Std(admin.GetLocal(5, Vantor::Key32(9u), L"")), Std(high)) << "characters below U+10000";
}

// The path has to outlive its frame, so each check is made on a frame opened after the previous
// one closed.
TEST_F(AdminTest, ANewFrameRestoresTheLocalPathsAndClearingTheShopsCacheForgetsThem) {
  OpenFrame().SetLocal(1001, kContent, Wide(source));
  CloseFrame();
  ASSERT_NE(ORV::FindSetting(Settings(), kAdminStateSetting), nullptr) << "the state went to the global settings";
  EXPECT_EQ(Std(OpenFrame().GetLocal(1001, kContent, L"")), Widen(source));
  // The frame has two tabs, so a stored index of 7 can select none of them; the frame must open on
  // page 0 and not fail.
  ORV::StoreSetting(frame->GetLocalSettings(), Admin::kPanel, {7});
  CloseFrame();
  EXPECT_EQ(OpenFrame().GetTabGroup().GetPages().GetIndex(), 0u) << "a stored page past the tabs leaves the first";
  CloseFrame();
  // Cleared while no frame is open, so the default given below can only mean that the new frame
  // found nothing stored.
  shop->OnClearCache();
  EXPECT_EQ(Std(OpenFrame().GetLocal(1001, kContent, L"none")), L"none");
}

TEST_F(AdminTest, ANewerFrameDetachesTheOlderAndBecomesCurrent) {
  Admin& first = OpenFrame();
  Vantor::Reference<Admin, false> older(&first);
  EXPECT_EQ(Admin::GetCurrent(), &first);
  // Made by the shop directly, with neither a parent nor a pass, which shows that creation alone
  // replaces the current frame.
  Vantor::Reference<Admin, false> second(&static_cast<Admin&>(shop->CreateBuilder()));
  EXPECT_TRUE(GLX::Core::IsNull(older->GetParent())) << "detached before the second became current";
  EXPECT_EQ(Admin::GetCurrent(), second.Get());
  older = nullptr;
  EXPECT_EQ(Admin::GetCurrent(), second.Get()) << "the older frame's end leaves the newer current";
  second = nullptr;
  EXPECT_EQ(Admin::GetCurrent(), nullptr);
}

// Product id 0 stands for no selection. In that state the panel starts no collection, so there is
// nothing to wait for before the checks.
TEST_F(AdminTest, WithoutAProductThePanelIsEmptyAndCannotPublish) {
  OpenFrame();
  Panel& panel = Content();
  EXPECT_EQ(frame->GetSelectedProduct(), 0u);
  EXPECT_EQ(TextOf(panel.GetPublishButton()), L"No Product");
  EXPECT_TRUE(panel.GetPublishButton().CheckState(GLX::kDisabled));
  EXPECT_EQ(TextOf(panel.GetSourceRow().value), L"");
  EXPECT_EQ(TextOf(panel.GetSummaryRow().value), L"");
  EXPECT_EQ(panel.GetList().GetNumItem(), 0u);
  EXPECT_EQ(panel.GetJob(), nullptr);
}

// The folder is stored before the row is selected, because the change of product is what starts
// the collection. GetJob is asserted first, since FinishJob would also succeed with no job. Three
// files of 4 bytes are 12 bytes, which the summary rounds to 0.00 mb.
TEST_F(AdminTest, SelectingAProductCollectsItsSourceFolderInTheBackground) {
  OpenFrame().SetLocal(1001, kContent, Wide(source));
  Select(0);
  EXPECT_EQ(frame->GetSelectedProduct(), 1001u);
  EXPECT_EQ(frame->GetSelectedRecord(), 1u);
  ASSERT_NE(Content().GetJob(), nullptr) << "a new product starts a collection";
  ASSERT_TRUE(FinishJob());
  EXPECT_EQ(Listed(), (std::vector<std::string>{"sub/y.kf", "A.KF", "z.kf"}));
  EXPECT_EQ(Content().GetList().GetNumItem(), 3u);
  EXPECT_EQ(TextOf(Content().GetSummaryRow().value), L"3 files, 0.00 mb");
  EXPECT_EQ(TextOf(Content().GetSourceRow().value), Widen(source));
  EXPECT_EQ(TextOf(Content().GetPublishButton()), L"Add to Foo");
}

TEST_F(AdminTest, AnotherRecordOfTheSameProductLeavesThePanelsAlone) {
  OpenFrame().SetLocal(1001, kContent, Wide(source));
  Select(0);
  ASSERT_TRUE(FinishJob());
  // The removed file is the probe: a new collection would list two files, so a list that still has
  // three shows that the old result was kept.
  std::filesystem::remove(source + "z.kf");
  Select(2);
  EXPECT_EQ(frame->GetSelectedRecord(), 3u) << "the record changes";
  EXPECT_EQ(frame->GetSelectedProduct(), 1001u);
  EXPECT_EQ(Content().GetJob(), nullptr) << "no new collection";
  EXPECT_EQ(Listed().size(), 3u);
  // Product 1002 has no folder stored, yet a job starts for it; the collection follows the
  // product, not the presence of a source.
  Select(1);
  EXPECT_EQ(frame->GetSelectedProduct(), 1002u);
  EXPECT_NE(Content().GetJob(), nullptr) << "another product collects again";
}

TEST_F(AdminTest, AFileAddedToTheFolderIsCollectedAfterTheMonitorsWalk) {
  OpenFrame().SetLocal(1001, kContent, Wide(source));
  Select(0);
  ASSERT_TRUE(FinishJob());
  ASSERT_NE(Content().GetMonitor(), nullptr);
  // The first walk is the baseline: it calls back for nothing.
  ASSERT_TRUE(Quarry::Testing::TickMainTimerUntil([this] { return Content().GetMonitor()->GetChecksum() != 0; }));
  EXPECT_EQ(Listed().size(), 3u);
  // Written only after the checksum has become nonzero. Had the file been there for the first
  // walk, it would be part of the baseline and no change would be seen.
  std::ofstream(source + "sub/new.kf") << "data";
  // The main timer drives the monitor, but the panel's job ends through the panel's own clock. The
  // condition therefore runs a pass and ticks that clock too, or the fourth file would never reach
  // the list.
  const bool collected = Quarry::Testing::TickMainTimerUntil([this] {
    Frame();
    if (Content().GetJob()) Content().OnClock(0.025f);
    return Listed().size() == 4u;
  });
  ASSERT_TRUE(collected) << "the next walk saw the new file";
  EXPECT_EQ(Listed(), (std::vector<std::string>{"sub/new.kf", "sub/y.kf", "A.KF", "z.kf"}));
}

// The return value tells whether the dropped object is a list of paths, not whether it was used: a
// folder without a product and a plain file are both accepted and change nothing.
TEST_F(AdminTest, ADroppedFolderBecomesTheSourceAndADroppedFileIsIgnored) {
  OpenFrame();
  using Paths = Vantor::ObjectOf<Vantor::Array<Vantor::WString>>;
  Vantor::Reference<Paths> folder(*new (Vantor::Heap{}) Paths());
  // The last stroke is cut off here, so the later check that the stored path equals source shows
  // that the frame adds it.
  folder->GetValue().Append(Wide(source.substr(0, source.size() - 1)));
  EXPECT_TRUE(Content().OnDropExternal(*folder)) << "accepted without a product";
  EXPECT_EQ(Std(frame->GetLocal(1001, kContent, L"none")), L"none") << "and ignored";
  Select(0);
  ASSERT_TRUE(FinishJob());
  EXPECT_TRUE(Listed().empty()) << "no source yet";
  Vantor::Reference<Paths> file(*new (Vantor::Heap{}) Paths());
  file->GetValue().Append(Wide(source + "z.kf"));
  EXPECT_TRUE(Content().OnDropExternal(*file));
  EXPECT_EQ(Std(frame->GetLocal(1001, kContent, L"none")), L"none") << "a file is not a source";
  const Vantor::Reference<Vantor::ObjectOf<Vantor::CString>> text(
      *new (Vantor::Heap{}) Vantor::ObjectOf<Vantor::CString>(Vantor::CString(Vantor::CStringView("x", 1))));
  EXPECT_FALSE(Content().OnDropExternal(*text)) << "not a list of paths";
  EXPECT_TRUE(Content().OnDropExternal(*folder));
  EXPECT_EQ(Std(frame->GetLocal(1001, kContent, L"none")), Widen(source)) << "the folder, ending in its stroke";
  // The pass comes before FinishJob so that the collection has started. Without a job FinishJob
  // returns at once, and the list would still be the empty one.
  Frame();
  ASSERT_TRUE(FinishJob());
  EXPECT_EQ(Listed().size(), 3u) << "collected again";
}

TEST_F(AdminTest, AddingToAMultipleSelectionKeepsTheProductOfTheLastSingleSelection) {
  OpenFrame();
  Select(1);
  ASSERT_EQ(frame->GetSelectedProduct(), 1002u);
  auto& view = static_cast<Quarry::DatabaseViewImpl&>(frame->GetDatabaseView());
  // Sends the select event alone, without the deselection that Select does first, so row 0 joins
  // row 1. Had the frame followed the newest row, the product would now be 1001.
  GLX::Event add(GLX::MsgID::kListSelect);
  Vantor::Data::Detail::Setter<unsigned int>::Set(add, GLX::Property::kIndex, 0u);
  Vantor::Data::Detail::Setter<bool>::Set(add, GLX::Property::kState, true);
  view.GetResultsPane().GetList().Emit(add);
  Frame();
  ASSERT_EQ(view.GetSelection().GetSize(), 2u);
  EXPECT_EQ(frame->GetSelectedProduct(), 1002u) << "only a single selection chooses the product";
}

TEST_F(AdminTest, TheItemMenuOffersAddProductAndGoesOnUp) {
  OpenFrame();
  int reached = 0;
  // Stands on an ancestor of the frame and counts what arrives. It is reached only if the frame
  // adds its entry and still leaves the message unhandled.
  GLX::SetDelegate<Quarry::PopulateMenuMsg>(*root, [&reached](GLX::Object&, Quarry::PopulateMenuMsg&) {
    ++reached;
    return true;
  });
  const Vantor::Reference<GLX::Menu> menu = GLX::Menu::Create();
  Quarry::PopulateMenuMsg::Emit(frame->GetDatabaseView(), *menu, Vantor::Key32("Item"));
  EXPECT_EQ(reached, 1) << "reported unhandled, so the frame's ancestors fill the menu too";
  std::vector<std::wstring> entries;
  for (GLX::Object* entry : Testing::ChildrenOf(menu->GetContent())) entries.push_back(TextOf(*entry));
  EXPECT_NE(std::find(entries.begin(), entries.end(), L"Add Product"), entries.end());
}

// The check expects the default and not an empty text, so the click must remove the entry; storing
// an empty value would give "" here.
TEST_F(AdminTest, ARightClickOnTheSourceForgetsTheFolder) {
  OpenFrame().SetLocal(1001, kContent, Wide(source));
  Select(0);
  ASSERT_TRUE(FinishJob());
  GLX::Event press(GLX::MsgID::kMouseDown);
  Vantor::Data::Detail::Setter<bool>::Set(press, GLX::Property::kRmb, true);
  Content().GetSourceRow().value.Emit(press);
  Frame();
  EXPECT_EQ(Std(frame->GetLocal(1001, kContent, L"none")), L"none");
  EXPECT_EQ(TextOf(Content().GetSourceRow().value), L"");
}

// Emit's result is compared with the panel, which shows where the message ended. It starts at a
// label inside the panel, so the key press does not travel on to the frame or the windows above
// it.
TEST_F(AdminTest, EscapeStopsAtTheContentPanel) {
  OpenFrame();
  GLX::Event escape(GLX::MsgID::kKeyDown);
  Vantor::Data::Detail::Setter<Vantor::System::KeyCode>::Set(escape, GLX::Property::kKeycode,
                                                             Vantor::System::kKeyEscape);
  EXPECT_EQ(&Content().GetSourceRow().key.Emit(escape), &Content());
}


TEST_F(AdminTest, TheFrameTakesItsLooksFromTheEditorSheet) {
  Admin& admin = OpenFrame();
  // A style that is not found is this shared null instance and not a null pointer, so the
  // addresses have to be compared with it.
  const GLX::Style& null = *Vantor::Detail::NullInstance<GLX::Style>::instance;
  for (const GLX::Style* style : {&admin.GetPanelStyle(), &admin.GetPropertyStyle(), &admin.GetTabStyle(),
                                  &admin.GetKeyStyle(), &admin.GetValueStyle(), &admin.GetTagStyle()})
    EXPECT_NE(style, &null);
  EXPECT_EQ(const_cast<GLX::StyleSheet&>(admin.GetStyleSheet()).GetError(), nullptr) << "the sheet reads whole";
  EXPECT_EQ(admin.GetBaseStyle().GetID(), Vantor::Key32("View"));
  EXPECT_EQ(Content().GetBaseStyle().GetID(), Vantor::Key32("Panel"));
  EXPECT_TRUE(GLX::GetFlag(admin, GLX::kResizeX, false));
  EXPECT_TRUE(GLX::GetFlag(admin, GLX::kResizeY, false));
  ASSERT_EQ(admin.GetTabGroup().GetTabCount(), 2u);
  EXPECT_EQ(TextOf(admin.GetTabGroup().GetTab(0)), L"Content");
  EXPECT_EQ(TextOf(admin.GetTabGroup().GetTab(1)), L"Resources");
}

/// The shop's view of its content, whose database grants levels (bits 0 read, 1 write).
class ShopAdminButtonTest : public AdminTest {
 protected:
  // The manager was built over the view and the shop, so it goes first, then the view, and the
  // shop only in the base. The ticks in between let closed windows finish while root and the shop
  // still exist.
  void TearDown() override {
    manager = nullptr;
    if (view.Get()) view->Detach();
    view = nullptr;
    // The closed windows go at the next tick.
    for (int tick = 0; tick < 3; ++tick) Vantor::System::TickMainTimer();
    AdminTest::TearDown();
  }
  // Replaces any earlier view, the manager before the view it refers to. The levels are set before
  // the new view and manager are made, because whether there is an admin button depends on them. 1
  // grants reading only, 3 is 1 + 2, reading and writing.
  Shop::View& MakeView(unsigned int levels) {
    manager = nullptr;
    if (view.Get()) view->Detach();
    content->levels = levels;
    view = Quarry::DatabaseView::Create(*content).Get();
    view->SetParent(*root);
    manager = new (Vantor::Heap{}) Shop::View(*shop, *view, Vantor::Key32("Results"));
    return *manager;
  }
  // The marker for a missing setting cannot be mistaken for hex digits, and it differs from the
  // empty string that a setting with no bytes would give.
  std::string Stored(Vantor::Key32 key) {
    const ORV::Bytes* bytes = ORV::FindSetting(Settings(), key);
    if (!bytes) return "(absent)";
    return Hex(std::string(bytes->GetValue().begin(), bytes->GetValue().end()));
  }
  void Press(GLX::Object& button) {
    GLX::Event press(GLX::MsgID::kMouseDown);
    button.Emit(press);
  }

  Vantor::Reference<Quarry::DatabaseView, false> view;
  Vantor::Reference<Shop::View, false> manager;
};

TEST_F(ShopAdminButtonTest, TheAdminButtonIsThereOnlyWhereRecordsMayBeChanged) {
  EXPECT_EQ(MakeView(1).GetAdminButton(), nullptr) << "read only";
  Shop::View& writable = MakeView(3);
  ASSERT_NE(writable.GetAdminButton(), nullptr);
  EXPECT_EQ(TextOf(*writable.GetAdminButton()), L"Admin");
  EXPECT_EQ(writable.GetAdminWindow(), nullptr) << "closed until pressed";
}

// The same button opens and closes the window. Closing removes the open setting and does not store
// a zero, while the rectangle stays stored: four floats of 4 bytes are 16 bytes, or 32 hex digits.
TEST_F(ShopAdminButtonTest, TheButtonOpensAndClosesTheAdminWindowWithTheShopsFrame) {
  Shop::View& shopView = MakeView(3);
  Press(*shopView.GetAdminButton());
  ASSERT_NE(shopView.GetAdminWindow(), nullptr);
  EXPECT_TRUE(shopView.GetAdminWindow()->GetContent().IsA<Admin>());
  EXPECT_EQ(&shopView.GetAdminWindow()->GetContent(), Admin::GetCurrent());
  EXPECT_EQ(Stored(Shop::View::kAdminOpenSetting), "01");
  Press(*shopView.GetAdminButton());
  EXPECT_EQ(shopView.GetAdminWindow(), nullptr);
  EXPECT_EQ(Stored(Shop::View::kAdminOpenSetting), "(absent)") << "closed on purpose: not reopened";
  EXPECT_EQ(Stored(Shop::View::kAdminWindowSetting).size(), 32u) << "the rectangle, four floats";
}

// The shop's view and its admin frame, with the framework's sheet and the editor sheet, their popups and
// menus opened: no style they ask for is missing.
TEST_F(ShopAdminButtonTest, TheShopViewAndTheAdminFrameMissNoStyle) {
  const Engine::Class styled(0x5348u, L"Shop", Vantor::Key32("ShopStyles"), 1u, 1u, L"shp");
  // Kept until the test ends, so the styles stay acquired while the views are built and while the
  // sweep opens their popups.
  const Vantor::Reference<Styles, false> held(&Styles::Aquire(styled));
  Shop::View& shopView = MakeView(3);
  Press(*shopView.GetAdminButton());
  ASSERT_NE(shopView.GetAdminWindow(), nullptr);
  // The sweep calls this between its steps: the pass updates what it has opened, and the timer
  // tick lets deferred work such as closing windows happen.
  Plexa::Testing::ViewSweep sweep([this] {
    Frame();
    Vantor::System::TickMainTimer();
  });
  sweep.All(*root);
  sweep.All(shopView.GetAdminWindow()->GetContent());
  EXPECT_GT(sweep.popups, 0);
  EXPECT_GT(sweep.tabs, 1) << "the frame's two panels";
  // Comparing with an empty list, instead of counting, makes a failure print the missing styles by
  // name. The rows in kUnusedStyleRows are passed in as the known exceptions.
  EXPECT_EQ(Plexa::Testing::ViewSweep::TakeMisses(Plexa::Testing::kUnusedStyleRows), std::vector<std::string>());
}

// Making the second view ends the first one while its window is still open. Unlike a press of the
// button, that leaves the open setting at "01", so the next view opens the window again with the
// rectangle it last had.
TEST_F(ShopAdminButtonTest, AViewEndingWithTheWindowOpenReopensItWithTheNextView) {
  Press(*MakeView(3).GetAdminButton());
  ASSERT_NE(manager->GetAdminWindow(), nullptr);
  const GLX::Rect rect{120, 80, 640, 480};
  manager->GetAdminWindow()->SetRect(rect);
  Shop::View& next = MakeView(3);
  EXPECT_EQ(Stored(Shop::View::kAdminOpenSetting), "01");
  ASSERT_NE(next.GetAdminWindow(), nullptr) << "reopened at once";
  EXPECT_EQ(next.GetAdminWindow()->GetRect(), rect);
}

/// The fields every add of repository's write logs in the server's file
/// holds, as "key=hex" lines: decoded by python3 from the file, not by the
/// server's own reader.
constexpr char kDecodeAdds[] = R"(import sqlite3, struct, sys
db = sqlite3.connect(sys.argv[1])
for (log,) in db.execute("SELECT log FROM events WHERE repository = ? ORDER BY revision", (int(sys.argv[2]),)):
    at = 0
    while at < len(log):
        code = log[at]; at += 1
        if code == 4: continue
        at += 4
        if code == 2: continue
        count = log[at]; at += 1
        for _ in range(count):
            key, size = struct.unpack_from("<II", log, at); at += 8
            if code == 0: print("%08x=%s" % (key, log[at:at + size].hex()))
            at += size
)";

/// The admin frame signed in to a real quarry-server, whose repository of the
/// class key of the products lets account 9 administer it.
class AdminServerTest : public AdminTest {
 protected:
  // Must equal the class key 11 that AdminTest::SetUp gives the products database, since the
  // server finds the repository by it.
  static constexpr std::uint32_t kProductsKey = 11;
  // One server process serves all tests of this suite, so what one test stores is still in its
  // file when a later one runs.
  static void SetUpTestSuite() {
    sServer = new Quarry::Testing::QuarryServer(
        {{kProductsKey, R"(<Schema><Properties title="Products" write="34" admin="9"/><Structure/></Schema>)"}});
  }
  static void TearDownTestSuite() {
    delete sServer;
    sServer = nullptr;
  }
  // The address is set before AdminTest::SetUp, because the shell fixture below it copies the
  // address into the environment for the service client to read. The schema code is set
  // afterwards, as products does not exist until then; without it AddProduct sends nothing.
  void SetUp() override {
    ASSERT_FALSE(sServer->GetHost().empty()) << "quarry-server and openssl run the tests' server";
    UseServer(sServer->GetHost(), sServer->GetCertificate());
    AdminTest::SetUp();
    Vantor::Data::Detail::Setter<Vantor::CString>::Set(products->GetSchemaProperties(), Admin::kSchemaCode,
                                                       Vantor::CString(Vantor::CStringView("pk", 2)));
  }
  // The client is settled while the shell and the frame still stand. The address is cleared last,
  // so the fixtures of later tests do not point their shell at this server.
  void TearDown() override {
    Quarry::Testing::ServiceClient::Settle();
    AdminTest::TearDown();
    UseServer(std::string(), std::string());
  }
  /// The next shell library's service.
  static void UseServer(const std::string& host, const std::string& certificate) {
    Testing::AdminShell::sHost = host;
    Testing::AdminShell::sCertificate = certificate;
  }

  // Relies on the name row being the first child of the form's body; neither cast is checked, so a
  // change in the form's layout has to be followed here.
  NameRowOf& NameRow(GLX::Object& form) { return *static_cast<NameRowOf*>(Testing::ChildrenOf(static_cast<GLX::Form&>(form).GetBody())[0]); }
  GLX::Button* OK(GLX::Object& form) { return Vantor::Data::Detail::Setter<GLX::Button>::Get(form, ORV::Wizard::kNext); }
  /// Types text into the form's field, as an edit reports it.
  void Type(GLX::Object& form, const std::string& text) {
    GLX::TextEdit& field = NameRow(form).value;
    // Setting the text alone does not tell the form about it. The transaction event that follows
    // is what makes the form judge the name again and enable or disable its button.
    GLX::SetText(field.GetContent(), Wide(text), Vantor::Key32());
    GLX::Event edit(GLX::MsgID::kTransaction);
    field.Emit(edit);
  }
  void Press(GLX::Object& button) {
    GLX::Event press(GLX::MsgID::kMouseDown);
    button.Emit(press);
  }
  /// The form the frame's wizard shows.
  GLX::Object& OpenAddProduct() {
    // Asks for the wizard a second time with the same frame and title, to get at the one
    // ShowAddProduct has just opened.
    frame->ShowAddProduct();
    const Vantor::Reference<ORV::Graphics> look(&ORV::Graphics::Aquire());
    return ORV::Wizard::Aquire(*frame, Admin::kTitle, false, look->overlay).GetContent();
  }
  bool WaitForNote() {
    // Replies are delivered through the main timer, so it has to be ticked for a note to arrive. A
    // note that is already there ends the wait at once.
    return Quarry::Testing::TickMainTimerUntil([this] { return !notes.empty(); });
  }
  std::vector<std::string> StoredAdds() {
    // Writes the script beside the server's database and runs it there. The stream is a temporary,
    // so the file is complete before python3 opens it. Each line is one field, such as
    // "7c898026=616263" for a name of "abc".
    const std::string script = sServer->GetFolder() + "/decode.py";
    std::ofstream(script) << kDecodeAdds;
    std::istringstream lines(
        Quarry::Testing::Printed("python3 " + script + " " + sServer->GetDatabase() + " " + std::to_string(kProductsKey)));
    std::vector<std::string> adds;
    for (std::string line; std::getline(lines, line);) adds.push_back(line);
    return adds;
  }
  bool NothingSent() const {
    // Until the frame sends something, its request is the shared null instance, so comparing
    // addresses is enough and no reply has to be awaited.
    return &frame->GetRequest() == Vantor::Detail::NullInstance<tether::Detail::HttpRequest>::instance;
  }

  // Set only while a suite with a running server is active, and null at other times.
  static inline Quarry::Testing::QuarryServer* sServer = nullptr;
};

// Follows the form as a user would: the button is disabled at first, stays so after an edit to an
// empty name, and is enabled by "abc". The stored fields are read only after the note, which shows
// that the server has answered. The volume code expected is the one MakeVolumeCode gives for
// "abc".
TEST_F(AdminServerTest, AddProductSendsTheNameItsVolumeCodeTheClassKeyAndTheSchemaCode) {
  ASSERT_TRUE(Quarry::Testing::SignInAs("admin@example.com", "secret09"));
  OpenFrame();
  GLX::Object& form = OpenAddProduct();
  ASSERT_NE(OK(form), nullptr);
  EXPECT_TRUE(OK(form)->CheckState(GLX::kDisabled)) << "disabled before the first edit";
  Type(form, "");
  EXPECT_TRUE(OK(form)->CheckState(GLX::kDisabled)) << "an empty name cannot be applied";
  Type(form, "abc");
  ASSERT_FALSE(OK(form)->CheckState(GLX::kDisabled));
  Press(*OK(form));
  ASSERT_TRUE(WaitForNote());
  EXPECT_EQ(notes, (std::vector<std::wstring>{L"Product created: abc"}));
  const std::vector<std::string> adds = StoredAdds();
  // The class key 11, least significant byte first.
  for (const std::string& field : {"7c898026=" + Hex("abc"), "d89083dd=" + Hex("8b5c880b"),
                                   "0059778b=" + std::string("0b000000"), "c8ad3a60=" + Hex("pk")})
    EXPECT_NE(std::find(adds.begin(), adds.end(), field), adds.end()) << field;
}

TEST_F(AdminServerTest, AReplyWithoutStatusShowsFailAndTheServersMessage) {
  // This account is signed in but is not one that may administer the repository, so the request
  // reaches the server and comes back refused, with a message and no status.
  ASSERT_TRUE(Quarry::Testing::SignInAs("user34@example.com", "secret34"));
  OpenFrame().AddProduct(Vantor::CStringView("abc", 3));
  ASSERT_TRUE(WaitForNote());
  EXPECT_EQ(notes, (std::vector<std::wstring>{L"Fail: Not Allowed"}));
}

TEST_F(AdminServerTest, AnEmptyNameOrASchemaWithoutATwoLetterCodeSendsNothing) {
  OpenFrame().AddProduct(Vantor::CStringView());
  EXPECT_TRUE(NothingSent());
  // Lengths of zero, one and three lie on both sides of the required two. The name is valid each
  // time, so only the code can hold the request back.
  for (const char* code : {"", "p", "pkx"}) {
    Vantor::Data::Detail::Setter<Vantor::CString>::Set(products->GetSchemaProperties(), Admin::kSchemaCode,
                                                       Vantor::CString(Vantor::CStringView(code)));
    frame->AddProduct(Vantor::CStringView("abc", 3));
    EXPECT_TRUE(NothingSent()) << code;
  }
}

/// A server that has stopped before the frame asks it anything.
class AdminStoppedServerTest : public AdminServerTest {
 protected:
  // Empty on purpose: these hide the base's versions, which would start a server for the suite.
  // sServer therefore stays null, and SetUp must not use it.
  static void SetUpTestSuite() {}
  static void TearDownTestSuite() {}
  void SetUp() override {
    // Started only to get an address and a certificate that were real, then ended, so nothing
    // answers there. Both are copied before the delete, and the check on the host comes after it,
    // because a failed assertion leaves SetUp at once and would skip the delete.
    auto* stopped = new Quarry::Testing::QuarryServer();
    const std::string host = stopped->GetHost(), certificate = stopped->GetCertificate();
    delete stopped;
    ASSERT_FALSE(host.empty());
    UseServer(host, certificate);
    // Goes past AdminServerTest::SetUp, which would use the null sServer, and repeats the steps
    // needed from it. The inherited TearDown still clears the address.
    AdminTest::SetUp();
    Vantor::Data::Detail::Setter<Vantor::CString>::Set(products->GetSchemaProperties(), Admin::kSchemaCode,
                                                       Vantor::CString(Vantor::CStringView("pk", 2)));
  }
};

TEST_F(AdminStoppedServerTest, NoAnswerShowsNoConnection) {
  OpenFrame().AddProduct(Vantor::CStringView("abc", 3));
  // Makes sure that a request was really made. If AddProduct had refused the name or the schema
  // code, there would be no connection to fail and no note to wait for.
  ASSERT_FALSE(NothingSent());
  ASSERT_TRUE(WaitForNote());
  EXPECT_EQ(notes, (std::vector<std::wstring>{L"No Connection"}));
}

}  // namespace
}  // namespace Plexa::Nimbus
