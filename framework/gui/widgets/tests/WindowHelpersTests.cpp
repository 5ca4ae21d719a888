#include "framework/gui/widgets/WindowHelpers.h"

#include "framework/core/Library.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/tests/MessageBoxCounter.h"

#include <gtest/gtest.h>

namespace Vantor::GLX {
namespace {

constexpr Key32 kSave{"save"};

class WindowHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = new (Heap{}) Window(platform, Vantor::Detail::gNullObject);
    content = new (Heap{}) GLX::Object();
    window->SetContent(*content);
  }
  void TearDown() override {
    content = nullptr;
    window = nullptr;
  }

  Reference<Vantor::Object, false> mCore{&Vantor::AquireLibrary()};
  Reference<Vantor::Object, false> mFiles{&File::AquireLibrary(Vantor::AquireLibrary())};
  Reference<File::ResourcePool> mPool{File::ResourcePool::Create("Widget tests", *File::FileSystem::Create(true))};
  Testing::MessageBoxCounter mBoxes;
  Reference<Library> mLibrary{AquireLibrary(*mPool, System::Renderer::Configuration())};
  System::NullWindow platform;
  Reference<Window> window;
  Reference<GLX::Object> content;
};

TEST_F(WindowHelpersTest, AHotKeyRunsForItsKeyAndLeavesThePressUntaken) {
  unsigned int saved = 0;
  SetHotKey(*window, kSave, System::kKeyS, [&saved] { ++saved; }, true, false);
  EXPECT_FALSE(window->OnKeyPress(System::kKeyS, false)) << "the press reads as not taken";
  EXPECT_EQ(saved, 1u);
  window->OnKeyRelease(System::kKeyS);
  EXPECT_FALSE(window->OnKeyPress(System::kKeyA, false));
  EXPECT_EQ(saved, 1u) << "another key";
  ClearHotKey(*window, kSave);
  window->OnKeyPress(System::kKeyS, false);
  EXPECT_EQ(saved, 1u) << "cleared";
}

// Hot keys were delegates of the window's root, which a press reaches only
// when no view on its way takes it: a page taking Escape kept the audition
// bar's Escape from ever stopping a preview.
TEST_F(WindowHelpersTest, AHotKeyRunsWhenAViewTakesThePress) {
  content->SetHandler(MsgID::kKeyDown, [](GLX::Object&, Msg&) { return true; });
  unsigned int fired = 0;
  SetHotKey(
      *window, kSave, System::kKeyEscape, [&fired] { ++fired; }, false, false);
  EXPECT_TRUE(window->OnKeyPress(System::kKeyEscape, false)) << "the content took it";
  EXPECT_EQ(fired, 1u);
}

TEST_F(WindowHelpersTest, AHotKeyOnTheEmptyCodeIgnoresMessagesThatAreNoKeyDown) {
  unsigned int fired = 0;
  SetHotKey(*window, kSave, System::kKeyNone, [&fired] { ++fired; }, false, false);
  // Every other message reads as key code 0; it used to fire the hot key.
  Event other(Key32("ping"));
  content->Emit(other);
  EXPECT_EQ(fired, 0u);
}

TEST_F(WindowHelpersTest, AnEmptyHotKeyCallbackThrowsWhenItsKeyIsPressed) {
  SetHotKey(*window, kSave, System::kKeyS, FnOfType<void()>(), false, false);
  EXPECT_THROW(window->OnKeyPress(System::kKeyS, false), std::bad_function_call);
}

TEST_F(WindowHelpersTest, FullScreenTogglesWithWindowed) {
  std::vector<System::WindowDisplay> modes;
  for (int i = 0; i < 3; ++i) {
    ToggleFullScreen(*window);
    modes.push_back(window->GetDisplayMode());
  }
  EXPECT_EQ(modes, (std::vector<System::WindowDisplay>{System::kWindowFullScreen, System::kWindowNormal,
                                                       System::kWindowFullScreen}));
}

TEST_F(WindowHelpersTest, ForwardingSendsTheCopyToTheTargetFromTheForwardingObject) {
  constexpr Key32 kPing{"ping"};
  GLX::Object target;
  GLX::Object* from = nullptr;
  target.SetHandler(kPing, [&from](GLX::Object& source, Msg&) {
    from = &source;
    return true;
  });
  Detail::BeginForwarding(*content, target, kPing);
  Event ping(kPing);
  EXPECT_EQ(&content->Emit(ping), content.Get()) << "taken where it was forwarded";
  EXPECT_EQ(from, content.Get());
}

}  // namespace
}  // namespace Vantor::GLX
