#include "framework/gui/widgets/Window.h"

#include "framework/core/Library.h"
#include "framework/core/WeakReference.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/tests/SizedObject.h"
#include "framework/gui/library/tests/MessageBoxCounter.h"
#include "framework/gui/render/tests/LogCapture.h"
#include "framework/gui/tree/Desktop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::GLX {
namespace {

class WindowTest : public ::testing::Test {
 protected:
  static GLX::Object& Null() { return *Vantor::Detail::NullInstance<GLX::Object>::instance; }
  static Window& NullWindow() { return *Vantor::Detail::NullInstance<Window>::instance; }

  /// A window over a platform window that does nothing, held by the test.
  Window& MakeWindow() {
    mWindows.emplace_back(new (Heap{}) Window(mPlatform, Vantor::Detail::gNullObject));
    return *mWindows.back();
  }

  /// The container's children, oldest first.
  static std::vector<Core::Object*> Children(Window& window) {
    std::vector<Core::Object*> children;
    for (Core::Object* child = window.Core::Window::GetContent().GetLast(); child; child = child->GetPrevious())
      children.push_back(child);
    return children;
  }

  Reference<Vantor::Object, false> mCore{&Vantor::AquireLibrary()};
  Reference<Vantor::Object, false> mFiles{&File::AquireLibrary(Vantor::AquireLibrary())};
  Reference<File::ResourcePool> mPool{File::ResourcePool::Create("Widget tests", *File::FileSystem::Create(true))};
  /// No renderer starts here, and its report must not wait for a click.
  Testing::MessageBoxCounter mBoxes;
  Reference<Library> mLibrary{AquireLibrary(*mPool, System::Renderer::Configuration())};
  System::NullWindow mPlatform;
  std::vector<Reference<Window>> mWindows;
};

TEST_F(WindowTest, TheNullWindowIsATopLevelWindowWithAnEmptyContainer) {
  Window& null = NullWindow();
  EXPECT_EQ(static_cast<Core::Window*>(&null), Vantor::Detail::NullInstance<Core::Window>::instance);
  EXPECT_EQ(null.GetMousePosition(), (Point{-1024, -1024}));
  EXPECT_EQ(&null.GetContent(), &Null());
  EXPECT_TRUE(null.Core::Window::GetContent().IsA<Window::Container>());
  EXPECT_EQ(Core::Desktop::GetNumWindow(), 0u);
  EXPECT_EQ(&Null().GetWindow(), static_cast<Core::Window*>(&null));
}

/// Notes its end in a shared list: the library's teardown order.
template <class Base>
class EndProbe final : public Base {
 public:
  EndProbe(std::vector<std::string>& ends, std::string name) : mEnds(ends), mName(std::move(name)) {}
  ~EndProbe() override { mEnds.push_back(mName); }

 private:
  std::vector<std::string>& mEnds;
  std::string mName;
};

TEST_F(WindowTest, TheLibraryEndsTheNullWindowBeforeTheNullObjectAndBothBeforeItsLeakReport) {
  ASSERT_TRUE(NullWindow().IsA<Library::Window>());
  std::vector<std::string> ends;
  NullWindow().SetContent(*new (Heap{}) EndProbe<GLX::Object>(ends, "null window's content"));
  Reference<Vantor::Object> property(new (Heap{}) EndProbe<Vantor::Object>(ends, "null object's property"));
  Null().OnStoreObject(Address::Of<Vantor::Object>(Key32("Probe")), property);
  property = nullptr;
  Testing::LogCapture log;
  mLibrary = nullptr;
  EXPECT_EQ(ends, (std::vector<std::string>{"null window's content", "null object's property"}));
  EXPECT_TRUE(log.GetLines().empty()) << "neither is reported as outliving the library";
}

TEST_F(WindowTest, GetContentBeforeSetContentIsTheNullObject) {
  Window& window = MakeWindow();
  EXPECT_EQ(&window.GetContent(), &Null());
  EXPECT_EQ(Children(window), (std::vector<Core::Object*>{&window.GetForeground()}));
  EXPECT_TRUE(window.GetForeground().HasWindow());
  EXPECT_EQ(window.GetForeground().OnMouseOver(Core::kMouseOverMove, 0), Core::kReturnChildren);
}

TEST_F(WindowTest, ContentGoesUnderTheForegroundAndTheSameContentTwiceKeepsTwoChildren) {
  Window& window = MakeWindow();
  Reference<GLX::Object> content(new (Heap{}) GLX::Object());
  window.SetContent(*content);
  window.SetContent(*content);
  EXPECT_EQ(&window.GetContent(), content.Get());
  EXPECT_EQ(Children(window), (std::vector<Core::Object*>{content.Get(), &window.GetForeground()}));
  EXPECT_TRUE(content->HasWindow());
  EXPECT_EQ(content->GetDirtyBits() & Core::Object::kDirtyRebuildLayout, 0) << "its passes ran first";
}

TEST_F(WindowTest, ANewContentLetsTheOldOneGo) {
  Window& window = MakeWindow();
  Vantor::Detail::WeakReference<Core::Object> old(new (Heap{}) GLX::Object());
  window.SetContent(static_cast<GLX::Object&>(*old));
  Reference<GLX::Object> next(new (Heap{}) GLX::Object());
  window.SetContent(*next);
  EXPECT_EQ(old.Get(), &Null()) << "nobody else held the old content";
  EXPECT_EQ(Children(window), (std::vector<Core::Object*>{next.Get(), &window.GetForeground()}));
}

TEST_F(WindowTest, AFocusHolderDyingInTheWindowHandsTheFocusToTheContent) {
  Window& window = MakeWindow();
  Reference<GLX::Object> content(new (Heap{}) GLX::Object());
  window.SetContent(*content);
  {
    GLX::Object holder;
    holder.SetParent(*content);
    holder.Focus();
  }
  EXPECT_EQ(&mLibrary->GetDesktop().GetFocus(), content.Get()) << "the content, not the container";
}

TEST_F(WindowTest, TheNullObjectEmptiesTheSlotAndIsNeverPlaced) {
  // Placed, the shared null object used to get a parent and a window.
  Window& window = MakeWindow();
  Vantor::Detail::WeakReference<Core::Object> old(new (Heap{}) GLX::Object());
  window.SetContent(static_cast<GLX::Object&>(*old));
  window.SetContent(Null());
  EXPECT_EQ(&window.GetContent(), &Null());
  EXPECT_EQ(old.Get(), &Null()) << "the previous content was let go";
  EXPECT_EQ(Children(window), (std::vector<Core::Object*>{&window.GetForeground()}));
  EXPECT_FALSE(Null().HasWindow());
  EXPECT_EQ(&Null().GetParent(), &Null());
}

TEST_F(WindowTest, TheClipSizeIsTheMeasuredContentAndGrowsOnlyAlongAFlaggedAxis) {
  struct Case {
    bool resizeX;
    bool resizeY;
    System::Size<int> maximum;
  };
  const Case cases[] = {
      {false, false, {300, 200}}, {true, false, {32767, 200}}, {false, true, {300, 32767}}, {true, true, {32767, 32767}}};
  for (const Case& test : cases) {
    Window& window = MakeWindow();
    Reference<GLX::Object> content(new (Heap{}) Testing::SizedObject({300.7f, 200.2f}));
    SetFlag(*content, kResizeX, test.resizeX);
    SetFlag(*content, kResizeY, test.resizeY);
    window.SetContent(*content);
    System::Size<int> minimum{-1, -1};
    System::Size<int> maximum{-1, -1};
    window.OnClipSize(minimum, maximum);
    EXPECT_EQ(minimum, (System::Size<int>{300, 200})) << test.resizeX << test.resizeY;
    EXPECT_EQ(maximum, test.maximum) << test.resizeX << test.resizeY;
  }
}

TEST_F(WindowTest, TheClipSizeMeasuresAContentWhoseSizeIsNotKnownYet) {
  Window& window = MakeWindow();
  Reference<GLX::Object> content(new (Heap{}) Testing::SizedObject({120, 80}));
  window.SetContent(*content);
  content->Accommodate();
  content->SetSize({0, 0});
  System::Size<int> minimum;
  System::Size<int> maximum;
  window.OnClipSize(minimum, maximum);
  EXPECT_EQ(minimum, (System::Size<int>{120, 80}));
  EXPECT_EQ(maximum, (System::Size<int>{120, 80}));
}

TEST_F(WindowTest, DestroyingTheWindowReleasesTheContainerAndTheContent) {
  Vantor::Detail::WeakReference<Core::Object> container;
  Vantor::Detail::WeakReference<Core::Object> content(new (Heap{}) GLX::Object());
  {
    Window& window = MakeWindow();
    container = &window.Core::Window::GetContent();
    window.SetContent(static_cast<GLX::Object&>(*content));
    mWindows.clear();
  }
  EXPECT_EQ(container.Get(), &Null());
  EXPECT_EQ(content.Get(), &Null());
  EXPECT_FALSE(Null().HasWindow());
}

/// A content whose measure writes a natural size into its layout data and,
/// once, asks its window to fit again from inside the passes.
class FittingObject final : public GLX::Object {
 public:
  FittingObject(Size natural, Window& window) noexcept : mNatural(natural), mWindow(window) {}
  void OnSetLayout(Vantor::Object&, LayoutFn& accommodate, LayoutFn&) override { accommodate = &Measure; }
  int measures = 0;

 private:
  static void Measure(Core::Object& node, Vantor::Object&) {
    FittingObject& self = static_cast<FittingObject&>(node);
    ++self.measures;
    self.GetLayoutData().measured_size = self.mNatural;
    self.mWindow.AutoFit();
  }

  Size mNatural;
  Window& mWindow;
};

TEST_F(WindowTest, AutoFitSizesTheWindowToTheMeasuredContentKeepingItsPlace) {
  Window& window = MakeWindow();
  window.SetRect({40, 50, 10, 10});
  Reference<FittingObject> content(new (Heap{}) FittingObject({300.6f, 200.2f}, window));
  window.SetContent(*content);
  content->Accommodate();
  const int before = content->measures;
  window.AutoFit();
  EXPECT_EQ(content->measures, before + 1) << "the inner call returned at once";
  const Rect& rect = window.GetRect();
  EXPECT_EQ(rect.x, 40);
  EXPECT_EQ(rect.y, 50);
  EXPECT_EQ(rect.width, 300.6f);
  EXPECT_EQ(rect.height, 200.2f);
  content->Accommodate();
  window.AutoFit();
  EXPECT_EQ(content->measures, before + 2) << "the guard is released afterwards";
}

}  // namespace
}  // namespace Vantor::GLX
