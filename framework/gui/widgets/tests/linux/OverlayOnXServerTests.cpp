#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Overlay.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/tests/linux/GuiWindowFixture.h"

#include <string>

// Overlays in a window of the X11 layer: xdotool clicks on them and presses
// keys while the focus is inside them.

namespace Vantor::GLX {
namespace {

constexpr Key32 kPopup{"popup"};

/// Writes down the clicks and keys that reach it.
class Parent final : public Object {
 public:
  void OnSetLayout(Vantor::Object&, LayoutFn&, LayoutFn&) override {}
  bool OnMessage(Object& source, Msg& msg) override {
    if (msg.GetID() == MsgID::kMouseDown) log += "click ";
    if (msg.GetID() == MsgID::kKeyDown) log += "key ";
    return Object::OnMessage(source, msg);
  }
  std::string log;
};

struct OverlayCase {
  const char* name;
  bool modal;
};

/// An overlay over the whole content, with the focus on an object inside it.
class OverlayOnXServerTest : public Testing::GuiWindowTest, public ::testing::WithParamInterface<OverlayCase> {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    parent = new (Vantor::Heap{}) Parent();
    Show(*parent);
    overlay = &AquireOverlay(*parent, kPopup, GetParam().modal, false);
    // Held: a discarded overlay is detached when its exit ends.
    mOverlay = overlay;
    // No align pass places it here: it gets the cover it would.
    overlay->SetRect({0, 0, 300, 200});
    inside = new (Vantor::Heap{}) Object();
    inside->SetParent(*overlay);
    Core::desktop->SetFocus(*inside);
  }

  void TearDown() override {
    mOverlay = nullptr;
    GuiWindowTest::TearDown();
  }

  bool Discarded() const { return overlay->GetID() != kPopup; }

  Parent* parent = nullptr;
  Object* overlay = nullptr;
  Reference<Object, false> mOverlay;
  Object* inside = nullptr;
};

TEST_P(OverlayOnXServerTest, AClickDiscardsAndReachesTheParentUnlessModal) {
  ASSERT_TRUE(ClickOn(*overlay, 150, 150));
  if (GetParam().modal) {
    RunFor(200);
    EXPECT_FALSE(Discarded());
    EXPECT_EQ(parent->log, "") << "swallowed";
    return;
  }
  ASSERT_TRUE(RunUntil([&] { return Discarded(); }));
  EXPECT_EQ(parent->log, "click ");
  EXPECT_FALSE(DiscardOverlay(*parent, kPopup));
}

TEST_P(OverlayOnXServerTest, EscapeDiscardsAndIsTakenUnlessModal) {
  if (GetParam().modal) {
    ASSERT_TRUE(XDoTool({"key", "Escape"}));
    RunFor(300);
    EXPECT_FALSE(Discarded());
    EXPECT_EQ(parent->log, "");
    EXPECT_TRUE(DiscardOverlay(*parent, kPopup)) << "only a discard removes it";
    return;
  }
  ASSERT_TRUE(Key("Escape", [&] { return Discarded(); }));
  EXPECT_EQ(parent->log, "");
}

TEST_P(OverlayOnXServerTest, OtherKeysPassUnlessModal) {
  if (GetParam().modal) {
    ASSERT_TRUE(XDoTool({"key", "a"}));
    RunFor(300);
    EXPECT_EQ(parent->log, "") << "swallowed";
  } else {
    EXPECT_TRUE(Key("a", [&] { return parent->log == "key "; })) << parent->log;
  }
  EXPECT_FALSE(Discarded());
}

INSTANTIATE_TEST_SUITE_P(Overlay, OverlayOnXServerTest,
                         ::testing::Values(OverlayCase{"NotModal", false}, OverlayCase{"Modal", true}),
                         [](const ::testing::TestParamInfo<OverlayCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Vantor::GLX
