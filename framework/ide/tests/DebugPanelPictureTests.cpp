#include "framework/ide/DebugPanel.h"

#include "framework/core/ObjectOf.h"
#include "framework/gui/library/MultiLineText.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/tests/HeadlessWindow.h"
#include "framework/ide/Console.h"
#include "framework/ide/InfoItem.h"
#include "framework/ide/client/Client.h"
#include "framework/ide/client/Global.h"
#include "framework/ide/tests/IDEPictureTest.h"
#include "framework/system/DebugPrint.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The debug panel's lists in the IDE's sheet, at the console's width, laid
// out with its fonts and drawn by the OpenGL renderer under Xvfb. Faults
// they guard: a profiler's long name pushed its figure past the panel's
// edge; the vertical scroll bar, which floats over a list's last 20 points,
// covered the last digit of the figures; a log line too long for its row was
// cut with no way to read the rest.

namespace Vantor::IDE {
namespace {

using System::Common::Testing::Picture;
using Testing::Rgb;

Debug::Namespace gDrawn("DebugPanelDrawn", Debug::kRingOutput);

constexpr float kWidth = 448;
/// A list's vertical bar, over its last points.
constexpr int kBar = 20;
/// Text is drawn in 32 (8 on the accent); the rows' fills, the list's and the bar's thumb are 176 and lighter.
constexpr int kInk = 120;

bool IsInk(const Rgb& pixel) { return pixel[0] < kInk && pixel[1] < kInk && pixel[2] < kInk; }

std::vector<GLX::Object*> Children(GLX::Object& parent) {
  std::vector<GLX::Object*> children;
  GLX::Core::Object::Internal::ForEachChild(
      parent, [&](GLX::Core::Object& child) { children.push_back(static_cast<GLX::Object*>(&child)); });
  return children;
}

std::wstring ValueOf(Detail::InfoItem& row) {
  const WString& text = row.GetValue().GetText().GetValue();
  return std::wstring(text.GetData(), text.GetSize());
}

class DebugPanelPicture : public Testing::IDEPictureTest {
 protected:
  void SetUp() override {
    IDEPictureTest::SetUp();
    if (IsSkipped()) return;
    mClient = Client::Create(Global::Enable(mSettings, *mPool, WStringView()), WStringView());
    mSheet = Detail::AquireStylesheet().Get();
  }
  void TearDown() override {
    mWindow = nullptr;
    mSheet = nullptr;
    mClient = Reference<Client>();
    IDEPictureTest::TearDown();
  }

  /// view alone in a window, styled by the IDE's sheet and laid out at the console's width and height.
  void Show(GLX::Object& view, float height) {
    view.SetStyle(*mSheet);
    mWindow = std::make_unique<GLX::Testing::HeadlessWindow>(view);
    mView = &view;
    mHeight = height;
    Frames();
  }
  /// Frames of the desktop, each with the view laid out at its size (the headless window has none).
  void Frames() {
    for (int i = 0; i < 4; ++i) {
      GLX::Core::Desktop::OnClock(nullptr);
      mView->SetSize({kWidth, mHeight});
      mWindow->window->GetForeground().SetSize({kWidth, mHeight});
      GLX::Core::Object::Internal::Refresh(mWindow->window->GetForeground());
      GLX::Core::Object::Internal::Refresh(*mView);
    }
  }

  Data::Dynamic mSettings;
  Reference<Client> mClient;
  Reference<GLX::StyleSheet, false> mSheet;
  std::unique_ptr<GLX::Testing::HeadlessWindow> mWindow;
  GLX::Object* mView = nullptr;
  float mHeight = 0;
};

TEST_P(DebugPanelPicture, ProfileFiguresStayInsideTheEdgeAndClearOfTheScrollBar) {
  // More profilers than the list shows, so that its bar is there; one with a name wider than the panel.
  std::vector<Reference<Debug::Profiler>> profilers;
  const std::string longName = "Plexa::Engine::AModuleWhoseTypeNameIsLongerThanTheWholeConsoleIsWide::Process";
  for (int i = 0; i < 30; ++i) {
    const std::string name = i == 3 ? longName : "profiler " + std::to_string(i);
    profilers.push_back(
        new (Heap{}) Debug::Profiler(gDrawn, CStringView(name.data(), static_cast<unsigned int>(name.size())), 2));
    profilers.back()->Record(1234.5 + i);
  }
  const unsigned int key = gDrawn.GetKey().GetValue();
  Data::Detail::Setter<Array<unsigned char>>::Set(
      mSettings, Key32("IDE/Debug/ProfileNamespace"),
      Array<unsigned char>(ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(&key), 4)));
  const Reference<DebugPanel::ProfileView> view(new (Heap{}) DebugPanel::ProfileView(mSettings));
  Show(*view, 560);

  GLX::Object& list = view->GetProfilers();
  const std::vector<GLX::Object*> rows = Children(view->GetProfilers().GetScrolled());
  ASSERT_EQ(rows.size(), 30u);
  const GLX::Rect box = GLX::GetAbsRect(list);
  ASSERT_EQ(box.width, kWidth);
  for (GLX::Object* object : rows) {
    auto& row = static_cast<Detail::InfoItem&>(*object);
    const std::wstring shown = ValueOf(row);
    SCOPED_TRACE(std::string(shown.begin(), shown.end()));
    const GLX::Rect value = GLX::GetAbsRect(row.GetValue());
    EXPECT_LE(value.x + value.width, box.x + box.width) << "the value inside the edge";
    EXPECT_GE(value.width, 80.0f) << "room for its figure";
  }

  const int width = static_cast<int>(kWidth), height = static_cast<int>(box.height);
  const Picture drawn = DrawObject(list, width, height);
  ASSERT_EQ(drawn.width, width) << "the canvas could not be read";
  bool thumb = false;
  int underBar = 0;
  for (int y = 0; y < height; ++y)
    for (int x = width - kBar; x < width; ++x) {
      thumb = thumb || Testing::Near(drawn.At(x, y), {176, 176, 176});
      underBar += IsInk(drawn.At(x, y)) ? 1 : 0;
    }
  EXPECT_TRUE(thumb) << "the bar's thumb is drawn";
  EXPECT_EQ(underBar, 0) << "text pixels under the bar";
  // The long name's row still shows its figure beside the bar.
  const GLX::Rect named = GLX::GetAbsRect(*rows[3]);
  int inked = 0;
  for (int y = static_cast<int>(named.y - box.y); y < static_cast<int>(named.y - box.y + named.height); ++y)
    for (int x = width - kBar - 60; x < width - kBar; ++x) inked += IsInk(drawn.At(x, y)) ? 1 : 0;
  EXPECT_GT(inked, 20) << "the figure of the long name's row";
}

TEST_P(DebugPanelPicture, OpenedOverAFullLogTheListShowsItsNewestLineAtOnce) {
  // More lines than the ring holds. The list used to scroll to its end
  // smoothly from the first row, passing every line for more than a second,
  // and in frames as short as these it hardly moved: it stood part-way, and
  // the next test found none of its lines made.
  for (int i = 0; i < 600; ++i) Debug::Detail::Print(gDrawn, 0, i);
  const Reference<DebugPanel::LogView> view(new (Heap{}) DebugPanel::LogView(mSettings));
  Show(*view, 400);

  GLX::Vector& list = view->GetList().GetScrolled();
  ASSERT_EQ(list.GetNumItem(), DebugPanel::LogView::kMaxRows);
  GLX::ViewPort::View& port = view->GetList().GetView();
  EXPECT_EQ(port.GetMaxRange().height, static_cast<float>(list.GetNumItem()) * list.GetItemSize());
  EXPECT_EQ(port.GetOffset().y, port.GetMaxRange().height - port.GetViewRange().height) << "at the list's end";
  EXPECT_EQ(list.GetCachedFirst() + list.GetCachedCount(), static_cast<int>(list.GetNumItem())) << "the last row made";
  Detail::InfoItem* newest = nullptr;
  for (GLX::Object* object : Children(list))
    if (ValueOf(static_cast<Detail::InfoItem&>(*object)) == L"599") newest = static_cast<Detail::InfoItem*>(object);
  ASSERT_NE(newest, nullptr);
  const GLX::Rect box = GLX::GetAbsRect(view->GetList());
  const GLX::Rect row = GLX::GetAbsRect(*newest);
  EXPECT_GE(row.y, box.y);
  EXPECT_LE(row.y + row.height, box.y + box.height) << "the newest line inside the list";

  // Scrolled to the top, closed and opened again with no new line: at the end again.
  port.SetOffset({0, 0});
  mWindow = nullptr;
  Show(*view, 400);
  EXPECT_EQ(port.GetOffset().y, port.GetMaxRange().height - port.GetViewRange().height) << "at the end when reopened";
}

TEST_P(DebugPanelPicture, ALogLineTooLongForItsRowShowsWholeOverItWhileThePointerIsOnIt) {
  const std::string line =
      "could not read /home/someone/.local/share/Orvane/Quarry/store/products.sqlite: no such file";
  Debug::Detail::Print(gDrawn, 0, "short line");
  Debug::Detail::Print(gDrawn, 0, line.c_str());
  const Reference<DebugPanel::LogView> view(new (Heap{}) DebugPanel::LogView(mSettings));
  Show(*view, 400);
  Detail::InfoItem* shortRow = nullptr;
  Detail::InfoItem* longRow = nullptr;
  for (GLX::Object* object : Children(view->GetList().GetScrolled())) {
    auto& row = static_cast<Detail::InfoItem&>(*object);
    if (ValueOf(row) == L"short line") shortRow = &row;
    if (ValueOf(row) == std::wstring(line.begin(), line.end())) longRow = &row;
  }
  ASSERT_NE(shortRow, nullptr);
  ASSERT_NE(longRow, nullptr);

  shortRow->OnMouseEnter();
  Frames();
  EXPECT_EQ(view->GetExpanded(), nullptr) << "a line that fits its row";
  shortRow->OnMouseLeave();

  longRow->OnMouseEnter();
  Frames();
  Detail::InfoItem* whole = view->GetExpanded();
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(&whole->GetParent(), &mWindow->window->GetForeground()) << "over the list, not in it";
  const GLX::Rect row = GLX::GetAbsRect(*longRow);
  const GLX::Rect shown = GLX::GetAbsRect(*whole);
  EXPECT_EQ(shown.x, row.x);
  EXPECT_EQ(shown.y, row.y) << "over its row";
  EXPECT_EQ(shown.width, row.width);
  EXPECT_GE(shown.height, 2 * row.height - 12) << "two lines at least";
  const auto* text = Data::Detail::Setter<GLX::Text>::Get(whole->GetValue(), Key32());
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->IsA<GLX::MultiLineText>());
  std::wstring joined;
  for (wchar_t c : text->GetValue()) joined += c == L'\n' ? L"" : std::wstring(1, c);
  EXPECT_EQ(joined, std::wstring(line.begin(), line.end())) << "all of it, in order";

  // Every line inside its room: no ink right of the value's indent, ink on each line.
  const Picture drawn = DrawObject(mWindow->window->GetForeground(), static_cast<int>(kWidth), 400);
  ASSERT_EQ(drawn.width, static_cast<int>(kWidth)) << "the canvas could not be read";
  const int top = static_cast<int>(shown.y), bottom = static_cast<int>(shown.y + shown.height);
  int lines = 0, pastRoom = 0;
  bool inLine = false;
  for (int y = top; y < bottom; ++y) {
    bool inked = false;
    for (int x = 100; x < static_cast<int>(kWidth); ++x) {
      if (!IsInk(drawn.At(x, y))) continue;
      inked = true;
      pastRoom += x >= static_cast<int>(kWidth) - kBar ? 1 : 0;
    }
    lines += inked && !inLine ? 1 : 0;
    inLine = inked;
  }
  EXPECT_EQ(pastRoom, 0) << "text pixels past the value's room";
  EXPECT_GE(lines, 2);

  longRow->OnMouseLeave();
  EXPECT_EQ(view->GetExpanded(), nullptr);
  EXPECT_EQ(mWindow->window->GetForeground().GetLast(), nullptr) << "the foreground is empty again";
}

INSTANTIATE_TEST_SUITE_P(BothPaths, DebugPanelPicture, ::testing::Bool(), GLX::Testing::PathName);

}  // namespace
}  // namespace Vantor::IDE
