/*
 * Checks what a pool reload does to a style sheet that live objects are using. The scene writes a
 * sheet, styles a panel and a button from it, and the tests then change the file, send
 * notifications or serve other text before looking at nodes, opacities, fitted windows and the
 * error record. It is a template over its base fixture, so one set-up runs on StyleSheetIdeTest,
 * where a reload restyles the objects, and on StyleSheetTest, where it leaves them alone. Window
 * fits are recorded through a swapped global fitter instead of being carried out.
 */
#include "framework/core/file/MemoryReader.h"
#include "framework/gui/library/CStyle.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/StyleSheet.h"
#include "framework/gui/library/tests/StyleSheetFixture.h"
#include "framework/gui/render/tests/LogCapture.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/Window.h"
#include "framework/gui/tree/tests/QuietWindow.h"
#include "framework/system/Files.h"
#include "framework/system/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

/// The windows sized to their content, in order, while it lives.
class FittedWindows {
 public:
  // The list is static and outlives the instance, so it is cleared here; otherwise fits from an
  // earlier test would be counted. A second instance made while one lives would empty the first
  // one's record.
  FittedWindows() : mSaved(Detail::st_fitwindow) {
    st_fitted.clear();
    Detail::st_fitwindow = [](Core::Window& window) { st_fitted.push_back(&window); };
  }
  ~FittedWindows() { Detail::st_fitwindow = mSaved; }
  // A copy would put the saved fitter back a second time, at its own destruction.
  FittedWindows(const FittedWindows&) = delete;
  FittedWindows& operator=(const FittedWindows&) = delete;

  static inline std::vector<const Core::Window*> st_fitted;

 private:
  Detail::WindowFitter mSaved;
};

// Neither value is 1.0, the opacity an empty style compiles to, so a lost block shows up as a
// changed number.
constexpr char kSheet[] = "Panel: { opacity: 0.5; };\nButton: { opacity: 0.25; };\n";

/// Two windows whose contents hold a panel and a button styled by one sheet
/// in the test's folder; the sheet is rewritten and the pool's Reload run.
template <class Base>
class ReloadScene : public Base {
 protected:
  // Write and Read belong to the base fixture, so its SetUp runs first. mFitted is a member and is
  // already recording by now, so a fit during set-up would count as well.
  void SetUp() override {
    Base::SetUp();
    mPath = this->Write("styles.txt", kSheet);
    mSheet = this->Read(mPath).Get();
    for (auto& window : mWindows) {
      window = new (Heap{}) QuietWindow();
      Reference<Object> content(new (Heap{}) Object());
      window->SetContent(*content);
    }
    Object& content = Content(0);
    mPanel = new (Heap{}) Object();
    mButton = new (Heap{}) Object();
    // Both objects go under window 0. Window 1 gets no styled child, yet a reload is expected to
    // fit it too.
    mPanel->SetParent(content);
    mButton->SetParent(*mPanel);
    mPanel->SetStyle(Node("Panel"));
    mButton->SetStyle(Node("Button"));
    // Sets the flag that the first test looks for after the reload as kAutoFitX.
    mButton->EnableAutoFit(true, false);
  }
  // Releases the objects, then the windows, then the sheet, all before Base::TearDown, so that the
  // scene holds nothing once the base takes its own state down.
  void TearDown() override {
    mPanel = nullptr;
    mButton = nullptr;
    for (auto& window : mWindows) window = nullptr;
    mSheet = nullptr;
    Base::TearDown();
  }

  Object& Content(unsigned int window) const { return static_cast<Object&>(mWindows[window]->GetContent()); }
  // An unknown id gives the sheet itself, not null, so a test that needs the node to exist has to
  // compare the result with the sheet.
  Style& Node(const char* id) const { return mSheet->QueryChildByID(Key32(id), *mSheet); }
  // Refreshes the object before reading its compiled style, so that the value is the one after the
  // latest reload and not one left from an earlier layout.
  float Opacity(Object& object) const {
    Core::Object::Internal::Refresh(object);
    return object.GetLayoutData().cstyle->GetBlock().opacity;
  }
  /// Rewrites the sheet with a later file time, so that the pool sees a change, and reloads the pool.
  void Rewrite(const std::string& text) {
    const std::filesystem::path path = this->mFolder + "/styles.txt";
    // The time is taken before the write, which sets a new one. From a start of t the first
    // rewrite ends at t+2 seconds and the second at t+2+4, so the times keep rising however fast
    // the test runs or coarse the file clock is.
    const auto time = std::filesystem::last_write_time(path);
    this->Write("styles.txt", text);
    std::filesystem::last_write_time(path, time + std::chrono::seconds(++mRewrites * 2));
    this->mPool->Reload();
  }

  WString mPath;
  Reference<StyleSheet, false> mSheet;
  Reference<Core::Window, false> mWindows[2];
  Reference<Object, false> mPanel;
  Reference<Object, false> mButton;
  FittedWindows mFitted;
  int mRewrites = 0;
};

using LiveReloadTest = ReloadScene<StyleSheetIdeTest>;

TEST_F(LiveReloadTest, StylesFollowTheFileAndRemovedBlocksLeaveEmptyNodes) {
  ASSERT_EQ(Opacity(*mPanel), 0.5f);
  ASSERT_EQ(Opacity(*mButton), 0.25f);
  // The addresses are taken before the reload because the objects were given these very nodes; a
  // reload that made new ones would leave the objects on nodes that no longer follow the file.
  Style* panel = &Node("Panel");
  Style* button = &Node("Button");
  Core::desktop->SetFocus(*mButton);
  LogCapture log;

  Rewrite("Panel: { opacity: 0.75; };\n");

  EXPECT_EQ(&Node("Panel"), panel) << "the nodes keep their identity";
  EXPECT_EQ(&Node("Button"), button);
  EXPECT_EQ(Opacity(*mPanel), 0.75f);
  EXPECT_TRUE(Floats(*button, "opacity").empty()) << "the removed block's node holds nothing";
  EXPECT_EQ(Opacity(*mButton), 1.0f) << "default values";
  // The sheet began as Panel, Button. Panel is read again and moves to the end, while Button is
  // not and so ends up in front.
  EXPECT_EQ(ChildIds(*mSheet), KeysOf({"Button", "Panel"})) << "the gone block stays in front";
  EXPECT_EQ(&Core::desktop->GetFocus(), mButton.Get()) << "the focus stays";
  std::vector<const Core::Window*> fitted = FittedWindows::st_fitted;
  // The order of fitting is not part of the check, so both lists are sorted. Duplicates survive
  // sorting, so a window fitted twice would still fail the comparison.
  std::sort(fitted.begin(), fitted.end());
  std::vector<const Core::Window*> windows{mWindows[0].Get(), mWindows[1].Get()};
  std::sort(windows.begin(), windows.end());
  EXPECT_EQ(fitted, windows) << "every window is fitted again, once";
  EXPECT_TRUE((mButton->GetLayoutData().layout_flags & kAutoFitX) != 0) << "the auto-fit flags stay";
  EXPECT_NE(std::find_if(log.GetLines().begin(), log.GetLines().end(),
                         [](const std::string& line) { return line.find("Refresh") != std::string::npos &&
                                                              line.find("styles.txt") != std::string::npos; }),
            log.GetLines().end());
}

TEST_F(LiveReloadTest, AnErrorRecordComesWithASyntaxErrorAndGoesWithAGoodRead) {
  EXPECT_EQ(mSheet->GetError(), nullptr);
  // The minus sign without a number stops the parser on the second line, which is the line the
  // record has to give. Panel stands before it and is taken over.
  Rewrite("Panel: { opacity: 0.75; };\nButton: { size: -x; };\n");
  ASSERT_NE(mSheet->GetError(), nullptr);
  EXPECT_EQ(mSheet->GetError()->GetValue().Get<1>(), 2u);
  EXPECT_EQ(Opacity(*mPanel), 0.75f) << "what was read before the error";
  Rewrite(kSheet);
  EXPECT_EQ(mSheet->GetError(), nullptr);
  EXPECT_EQ(Opacity(*mButton), 0.25f);
}

TEST_F(LiveReloadTest, WindowsWhoseContentIsFlaggedKeepTheirSize) {
  // Each window gets a different flag, so the empty list below shows that either one alone
  // prevents the fit.
  SetFlag(Content(0), kWindowFixedSize, true);
  SetFlag(Content(1), kWindowUserSized, true);
  Rewrite("Panel: { opacity: 0.75; };\n");
  EXPECT_EQ(Opacity(*mPanel), 0.75f) << "restyled all the same";
  EXPECT_TRUE(FittedWindows::st_fitted.empty());
}

// Notify is called directly and Reload is not. The file already holds 0.75, so a notification
// wrongly taken for the sheet's would show in the panel's opacity.
TEST_F(LiveReloadTest, NotificationsAboutOtherNamesChangeNothing) {
  this->Write("styles.txt", "Panel: { opacity: 0.75; };\n");
  mPool->Notify(File::kLocated, WStringView(L"styles.txt"), WStringView(L"styles.txt"));
  // This name begins with the sheet's own, so a comparison of the beginning only would match it.
  const WString longer = Path("styles.txt2");
  mPool->Notify(File::kLocated, longer.GetView(), longer.GetView());
  // Here the name is the sheet's own, but the kind is kDiscarded, which does not cause a read
  // either.
  mPool->Notify(File::kDiscarded, mPath.GetView(), WStringView());
  EXPECT_EQ(Opacity(*mPanel), 0.5f);
  EXPECT_TRUE(FittedWindows::st_fitted.empty());
}

/// Serves its text in place of one name, with a time of its own, while it is on.
class CopyLocator final : public File::FileSystem::Locator {
 public:
  bool OnOpen(WString& path, File::InStream& stream, std::uint64_t& time) const override {
    // The sizes are compared first because std::equal reads as many characters of name as path
    // has. On false the stream and the time are left untouched.
    if (!on || path.GetSize() != name.GetSize() || !std::equal(path.begin(), path.end(), name.begin())) return false;
    // The text is copied into a heap array for the stream, which therefore does not depend on the
    // locator's string staying unchanged.
    Array<unsigned char> bytes;
    bytes.Append(ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(text.data()),
                                                      static_cast<unsigned int>(text.size())));
    stream = File::ReadMemory(*new (Heap{}) ObjectOf<Array<unsigned char>>(std::move(bytes)));
    time = stamp;
    return true;
  }

  WString name;
  std::string text;
  std::uint64_t stamp = 0;
  bool on = false;
};

// The sheet stored the disk file's time even when a copy had been served in
// its place, so once the copy went the pool found the time it knew and the
// file's own styles never came back.
TEST_F(LiveReloadTest, TheFileComesBackWhenACopyServedInItsPlaceGoes) {
  Reference<CopyLocator, false> copy(new (Heap{}) CopyLocator());
  copy->name = mPath;
  copy->text = "Panel: { opacity: 0.75; };\n";
  ASSERT_TRUE(System::GetFileTime(mPath.GetView(), copy->stamp));
  // The copy's time differs from the file's, so both switching it on and switching it off look
  // like a change to the pool.
  copy->stamp += 100;
  {
    const File::FileSystem::Lock lock(mPool->GetFileSystem());
    copy->Attach(lock, true);
  }
  copy->on = true;
  mPool->Reload();
  EXPECT_EQ(Opacity(*mPanel), 0.75f);
  // The file is not written here. The time the pool sees drops back by 100, so a different time
  // has to count as a change, not just a later one.
  copy->on = false;
  mPool->Reload();
  EXPECT_EQ(Opacity(*mPanel), 0.5f) << "the file's own value";
  const File::FileSystem::Lock lock(mPool->GetFileSystem());
  copy->Detach(lock);
}

// SliceSection gets header and its state purely by inheriting, but names body again with a padding
// of its own. Other is tied to neither, and its size is the one value the test edits.
constexpr char kInheriting[] =
    "Section: { header: { size: 26; fg: [ \"Text(colour: 180)\" ]; @State selected: { opacity: 0.9; }; };\n"
    "  body: { size: 0,48; }; };\n"
    "Other: { size: 5; };\n"
    "SliceSection: { inherit: Section; size: 120,0; body: { inherit: Section > body; padding: 0,8; }; };\n";

// A block that inherits one with children took fresh copies of them at the
// reload beside the ones the first read had copied, and kept its objects on
// the old ones, which the reload had emptied: the product's section headers
// lost their text and its tabs and icons vanished when one other value of
// its sheet was changed.
TEST_F(LiveReloadTest, AReloadGivesTheTreeOfAFreshReadToTheNodesTheObjectsHold) {
  Rewrite(kInheriting);
  Style& header = Node("SliceSection").QueryChildByID(Key32("header"), *mSheet);
  ASSERT_NE(&header, mSheet.Get());
  Style& selected = header.QueryChildByID(Key32("selected"), *mSheet);
  Style& other = Node("Other");
  mButton->SetStyle(header);
  // The text goes into a file with another name because the pool would answer a known name with
  // the sheet it already holds.
  EXPECT_EQ(DescribeTree(*mSheet), DescribeTree(*Read(Write("fresh1.txt", kInheriting))));

  std::string changed(kInheriting);
  // "size: 5" is seven characters long and occurs only in Other, so nothing in the inheriting
  // blocks changes.
  changed.replace(changed.find("size: 5"), 7, "size: 6");
  Rewrite(changed);

  EXPECT_EQ(DescribeTree(*mSheet), DescribeTree(*Read(Write("fresh2.txt", changed)))) << "as a new start reads it";
  EXPECT_EQ(&Node("SliceSection").QueryChildByID(Key32("header"), *mSheet), &header) << "the nodes keep their identity";
  EXPECT_EQ(&header.QueryChildByID(Key32("selected"), *mSheet), &selected);
  EXPECT_EQ(&Node("Other"), &other);
  EXPECT_TRUE(SameFloats(Floats(header, "size"), {26.0f})) << "the inherited child keeps its values";
  EXPECT_TRUE(SameFloats(Floats(selected, "opacity"), {0.9f}));
  EXPECT_TRUE(SameFloats(Floats(other, "size"), {6.0f})) << "the edited value";
  EXPECT_EQ(&mButton->GetBaseStyle(), &header);
  Core::Object::Internal::Refresh(*mButton);
  // The single number in the header's size: 26 becomes the minimum height of the compiled block.
  EXPECT_EQ(mButton->GetLayoutData().cstyle->GetBlock().minimum.height, 26.0f) << "the object takes them";
}

using ReloadWithoutIdeTest = ReloadScene<StyleSheetTest>;

// The file gets a later time here as well. What differs is the base fixture, under which a sheet
// carries no reload listener.
TEST_F(ReloadWithoutIdeTest, ChangesNothing) {
  Rewrite("Panel: { opacity: 0.75; };\n");
  EXPECT_EQ(Opacity(*mPanel), 0.5f);
  EXPECT_EQ(Opacity(*mButton), 0.25f);
  EXPECT_TRUE(FittedWindows::st_fitted.empty());
}

}  // namespace
}  // namespace Vantor::GLX::Testing
