#include "framework/gui/widgets/Window.h"

#include "framework/core/Library.h"
#include "framework/core/WeakReference.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/tests/MessageBoxCounter.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/render/tests/LogCapture.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/MenuImpl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::GLX {
namespace {

/// A content whose measure pass writes a natural size into its layout data,
/// as a styled view is measured from its own content.
class MeasuredObject final : public GLX::Object {
 public:
  explicit MeasuredObject(Size size) noexcept : natural(size) {}
  void OnSetLayout(Vantor::Object&, LayoutFn& accommodate, LayoutFn&) override { accommodate = &Measure; }
  bool OnMessage(GLX::Object& source, Msg& msg) override {
    if (msg.GetID() == takes) ++taken;
    return msg.GetID() == takes || GLX::Object::OnMessage(source, msg);
  }

  Size natural;
  /// The id of the messages it takes, and how many it took.
  Key32 takes{"nothing"};
  int taken = 0;

 private:
  static void Measure(Core::Object& node, Vantor::Object&) {
    auto& self = static_cast<MeasuredObject&>(node);
    self.GetLayoutData().measured_size = self.natural;
  }
};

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

  /// The container's delegates, in key order.
  static std::vector<Key32> DelegateKeys(Window& window) {
    std::vector<Key32> keys;
    Vantor::Object* found = nullptr;
    static_cast<GLX::Object&>(window.Core::Window::GetContent())
        .OnQueryObject(Address::Of<GLX::Object::Delegates>(Key32()), found);
    if (!found) return keys;
    for (const auto& entry : static_cast<GLX::Object::Delegates&>(*found).GetValue()) keys.push_back(entry.key);
    return keys;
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
  EXPECT_EQ(DelegateKeys(window), (std::vector<Key32>{MsgID::kKeyDown})) << "one forwarding";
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

// Cut toward zero, the least size (300) used to forbid the 301 points AutoFit gives the window.
TEST_F(WindowTest, TheClipSizeIsTheMeasuredContentRoundedAsAutoFitAndGrowsOnlyAlongAFlaggedAxis) {
  struct Case {
    bool resizeX;
    bool resizeY;
    System::Size<int> maximum;
  };
  const Case cases[] = {{false, false, {301, 200}},
                        {true, false, {32767, 200}},
                        {false, true, {301, 32767}},
                        {true, true, {32767, 32767}}};
  for (const Case& test : cases) {
    Window& window = MakeWindow();
    Reference<MeasuredObject> content(new (Heap{}) MeasuredObject({300.7f, 200.2f}));
    SetFlag(*content, kResizeX, test.resizeX);
    SetFlag(*content, kResizeY, test.resizeY);
    window.SetContent(*content);
    System::Size<int> minimum{-1, -1};
    System::Size<int> maximum{-1, -1};
    window.OnClipSize(minimum, maximum);
    EXPECT_EQ(minimum, (System::Size<int>{301, 200})) << test.resizeX << test.resizeY;
    EXPECT_EQ(maximum, test.maximum) << test.resizeX << test.resizeY;
  }
}

TEST_F(WindowTest, TheClipSizeMeasuresAContentWhoseSizeIsNotKnownYet) {
  Window& window = MakeWindow();
  Reference<MeasuredObject> content(new (Heap{}) MeasuredObject({120, 80}));
  window.SetContent(*content);
  content->natural = {130.5f, 90.5f};
  content->Accommodate();
  System::Size<int> minimum;
  System::Size<int> maximum;
  window.OnClipSize(minimum, maximum);
  EXPECT_EQ(minimum, (System::Size<int>{130, 90})) << "halves to even";
  EXPECT_EQ(maximum, (System::Size<int>{130, 90}));
}

TEST_F(WindowTest, TheClipSizeIsTheContentsMeasureNotTheSizeTheContainerGivesIt) {
  Window& window = MakeWindow();
  Reference<MeasuredObject> content(new (Heap{}) MeasuredObject({120, 80}));
  window.SetContent(*content);
  content->SetSize({640, 480});
  System::Size<int> minimum;
  System::Size<int> maximum;
  window.OnClipSize(minimum, maximum);
  EXPECT_EQ(minimum, (System::Size<int>{120, 80}));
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

TEST_F(WindowTest, ContentAndForegroundFloatOverTheWholeContainerAndTheForegroundTakesNoPointerNorFit) {
  Window& window = MakeWindow();
  Reference<GLX::Object> content(new (Heap{}) GLX::Object());
  window.SetContent(*content);
  EXPECT_EQ(content->GetLayoutData().align_flags & 0x3F, 0x3D);
  EXPECT_EQ(window.GetForeground().GetLayoutData().align_flags & 0x3F, 0x3D);
  EXPECT_EQ(window.GetForeground().MouseEnabled(), 0);
  EXPECT_FALSE(window.GetForeground().AutoFitEnabled());
}

TEST_F(WindowTest, SetContentTakesTheBackgroundColourOfTheContentsStyle) {
  Window& window = MakeWindow();
  Reference<Style> style = Testing::MakeStyle();
  Testing::Put(*style, "bg-colour", Colour{0.25f, 0.5f, 0.75f, 0.5f});
  Reference<GLX::Object> content(new (Heap{}) GLX::Object());
  content->SetStyle(*style);
  window.SetContent(*content);
  const Colour& colour = window.GetBackgroundColour();
  EXPECT_EQ((std::vector<float>{colour.red, colour.green, colour.blue, colour.alpha}),
            (std::vector<float>{0.25f, 0.5f, 0.75f, 0.5f}));
}

TEST_F(WindowTest, SetContentFitsTheWindowKeepingItsPlace) {
  Window& window = MakeWindow();
  window.SetRect({40, 50, 10, 10});
  Reference<MeasuredObject> content(new (Heap{}) MeasuredObject({200.4f, 100.6f}));
  window.SetContent(*content);
  EXPECT_EQ(window.GetRect(), (Rect{40, 50, 200.4f, 100.6f}));
}

TEST_F(WindowTest, AKeyDownNobodyTookReachesTheContent) {
  Window& window = MakeWindow();
  Reference<MeasuredObject> content(new (Heap{}) MeasuredObject({10, 10}));
  content->takes = MsgID::kKeyDown;
  window.SetContent(*content);
  // From the foreground, as from a popup that has the focus.
  EXPECT_TRUE(Event::Emit(window.GetForeground(), MsgID::kKeyDown, Data::Dynamic()));
  EXPECT_EQ(content->taken, 1);
}

TEST_F(WindowTest, AForwardedKeyDownNobodyTakesIsNotTaken) {
  Window& window = MakeWindow();
  Reference<MeasuredObject> content(new (Heap{}) MeasuredObject({10, 10}));
  window.SetContent(*content);
  EXPECT_FALSE(Event::Emit(window.GetForeground(), MsgID::kKeyDown, Data::Dynamic()));
}

TEST_F(WindowTest, ANewContentTakesOverTheForwarding) {
  Window& window = MakeWindow();
  Reference<MeasuredObject> first(new (Heap{}) MeasuredObject({10, 10}));
  Reference<MeasuredObject> second(new (Heap{}) MeasuredObject({10, 10}));
  first->takes = second->takes = MsgID::kKeyDown;
  window.SetContent(*first);
  window.SetContent(*second);
  EXPECT_TRUE(Event::Emit(window.GetForeground(), MsgID::kKeyDown, Data::Dynamic()));
  EXPECT_EQ(first->taken, 0);
  EXPECT_EQ(second->taken, 1);
}

TEST_F(WindowTest, CloseComesFromTheContentAndBubblesToTheContainer) {
  Window& window = MakeWindow();
  Reference<GLX::Object> content(new (Heap{}) GLX::Object());
  window.SetContent(*content);
  std::vector<std::string> heard;
  content->SetHandler(MsgID::kClose, [&heard](GLX::Object& source, Msg&) {
    heard.push_back(source.IsA<Window::Container>() ? "container" : "content");
    return false;
  });
  auto& container = static_cast<GLX::Object&>(window.Core::Window::GetContent());
  container.SetHandler(MsgID::kClose, [&heard](GLX::Object&, Msg&) {
    heard.push_back("at the container");
    return true;
  });
  window.OnRequestClose();
  EXPECT_EQ(heard, (std::vector<std::string>{"content", "at the container"}));
  EXPECT_TRUE(content->HasWindow()) << "the window closes nothing itself";
}

TEST_F(WindowTest, BeforeAnyContentCloseComesFromTheNullObjectAndReachesNobody) {
  Window& window = MakeWindow();
  int heard = 0;
  static_cast<GLX::Object&>(window.Core::Window::GetContent()).SetHandler(MsgID::kClose, [&heard](GLX::Object&, Msg&) {
    ++heard;
    return true;
  });
  window.OnRequestClose();
  EXPECT_EQ(heard, 0) << "the null object is in no tree";
}

TEST_F(WindowTest, SetPositionKeepsTheSize) {
  Window& window = MakeWindow();
  window.SetRect({0, 0, 320, 240});
  window.SetPosition({70.5f, 81.5f});
  EXPECT_EQ(window.GetRect(), (Rect{70.5f, 81.5f, 320, 240}));
}

TEST_F(WindowTest, RequestAutoFitIsTakenAndFitsAtTheNextFrameOnly) {
  Window& window = MakeWindow();
  Reference<MeasuredObject> content(new (Heap{}) MeasuredObject({100, 50}));
  window.SetContent(*content);
  content->natural = {240, 150};
  content->Accommodate();
  auto& container = static_cast<GLX::Object&>(window.Core::Window::GetContent());
  EXPECT_TRUE(Event::Emit(*content, MsgID::kRequestAutoFit, Data::Dynamic()));
  EXPECT_TRUE(Event::Emit(*content, MsgID::kRequestAutoFit, Data::Dynamic()));
  EXPECT_EQ(window.GetRect().width, 100) << "not before the frame";
  EXPECT_NE(container.GetEnableBits() & Core::Object::kEnableClock, 0);
  container.OnClock(0.025f);
  EXPECT_EQ(container.GetEnableBits() & Core::Object::kEnableClock, 0) << "one fit, then no more clock";
  EXPECT_EQ(window.GetRect().width, 240);
  EXPECT_EQ(window.GetRect().height, 150);
}

TEST_F(WindowTest, UpdatingTheContainerUpdatesTheContent) {
  Window& window = MakeWindow();
  Reference<GLX::Object> content(new (Heap{}) GLX::Object());
  window.SetContent(*content);
  window.Core::Window::GetContent().OnUpdate();
  EXPECT_NE(content->GetDirtyBits() & Core::Object::kDirtyUpdate, 0);
}

/// A menu of the test's own, which notes its end.
class ProbeMenu final : public MenuImpl {
 public:
  explicit ProbeMenu(bool& ended) noexcept : mEnded(ended) {}
  ~ProbeMenu() override { mEnded = true; }

 private:
  bool& mEnded;
};

/// menu, placed in window's foreground and kept as the context menu.
void OpenAsContextMenu(Window& window, Menu& menu) {
  menu.SetParent(window.GetForeground());
  Data::Detail::Setter<Menu>::Set(*Vantor::Detail::NullInstance<GLX::Object>::instance, kContextMenu, menu);
}

TEST_F(WindowTest, DestroyingAWindowClosesTheContextMenuOpenInAnother) {
  Window& other = MakeWindow();
  bool ended = false;
  OpenAsContextMenu(other, *new (Heap{}) ProbeMenu(ended));
  Reference<Window> going(new (Heap{}) Window(mPlatform, Vantor::Detail::gNullObject));
  going = nullptr;
  EXPECT_TRUE(ended);
  EXPECT_EQ(Children(other), (std::vector<Core::Object*>{&other.GetForeground()}));
  EXPECT_EQ(other.GetForeground().GetLast(), nullptr) << "detached from the foreground";
}

TEST_F(WindowTest, CloseContextMenuDestroysTheStoredMenuAndOtherwiseDoesNothing) {
  CloseContextMenu();
  Window& window = MakeWindow();
  bool ended = false;
  OpenAsContextMenu(window, *new (Heap{}) ProbeMenu(ended));
  CloseContextMenu();
  EXPECT_TRUE(ended);
  EXPECT_EQ(window.GetForeground().GetLast(), nullptr);
  EXPECT_EQ(Data::Detail::Setter<Menu>::Get(Null(), kContextMenu), nullptr);
  CloseContextMenu();
}

}  // namespace
}  // namespace Vantor::GLX
