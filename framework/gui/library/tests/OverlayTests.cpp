/*
 * Exercises putting an overlay on a parent object, discarding it by key, and how it answers
 * clicks, keys, drags and discard messages. The fixture builds a parent with one other child;
 * tests then call AquireOverlay and either inspect the result or pass it an event built by Make. A
 * discard shows in the overlay's id, which stops being kPopup. The key tests stack KeyCounter
 * objects above the overlay to see how far a key press travels.
 */
#include "framework/gui/library/Overlay.h"

#include "framework/gui/library/Animation.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/LibraryFixture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace Vantor::GLX {
namespace {

using Data::Detail::Setter;

constexpr Key32 kPopup{"popup"};

class OverlayTest : public Testing::HeldLibraryTest {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    parent = new (Vantor::Heap{}) Object();
    sibling = new (Vantor::Heap{}) Object();
    sibling->SetParent(*parent);
  }
  void TearDown() override {
    // Released before the base fixture tears down, the reverse of the order in SetUp.
    parent = nullptr;
    HeldLibraryTest::TearDown();
  }

  Reference<Object, false> parent;
  // A plain pointer that keeps nothing alive; it serves as the drag source and as a second child
  // beside the overlay.
  Object* sibling = nullptr;
};

TEST_F(OverlayTest, ANewOverlayCoversItsParentAndEnters) {
  Object& overlay = AquireOverlay(*parent, kPopup, false, false);
  EXPECT_EQ(&overlay.GetParent(), parent.Get());
  EXPECT_EQ(parent->GetFirst(), &overlay) << "the newest child";
  EXPECT_EQ(overlay.GetID(), kPopup);
  EXPECT_EQ(overlay.GetLayoutData().align_flags, 0x3D);
  // SearchMod returns a reference, so a missing mod shows as the address of the shared null
  // instance rather than as a null pointer.
  EXPECT_NE(&overlay.SearchMod(Key32(0xFFFFFFFFu)), Vantor::Detail::NullInstance<Detail::CStyle>::instance);
  EXPECT_EQ(Setter<Animation>::Get(overlay, MsgID::kDragOver), Vantor::Detail::NullInstance<Animation>::instance);
  // Passing true as the third argument means a false result has to come from a stored value, not
  // from the fallback.
  EXPECT_FALSE(Setter<bool>::Get(overlay, MsgID::kDragOver, true));
}

TEST_F(OverlayTest, ASecondAquireReturnsTheSameOverlayOnTop) {
  Object& overlay = AquireOverlay(*parent, kPopup, false, false);
  // Added after the overlay, this child takes the first place, so the GetFirst check below passes
  // only if the second acquire moves the overlay back in front.
  auto* later = new (Vantor::Heap{}) Object();
  later->SetParent(*parent);
  EXPECT_EQ(&AquireOverlay(*parent, kPopup, true, false), &overlay);
  EXPECT_EQ(parent->GetFirst(), &overlay);
  EXPECT_NE(&AquireOverlay(*parent, Key32("other"), false, false), &overlay);
}

TEST_F(OverlayTest, DiscardingGoesOnceAndAnUnknownKeyIsFalse) {
  EXPECT_FALSE(DiscardOverlay(*parent, kPopup));
  Object& overlay = AquireOverlay(*parent, kPopup, true, false);
  EXPECT_TRUE(DiscardOverlay(*parent, kPopup));
  // The reference is still read after the discard, so the test relies on the object outliving that
  // call. Its id has changed by then, and the second discard under kPopup returns false.
  EXPECT_EQ(overlay.GetID(), Key32(0xFFFFFFFFu));
  EXPECT_EQ(overlay.MouseEnabled(), 0u) << "no longer hit";
  EXPECT_FALSE(DiscardOverlay(*parent, kPopup));
}

struct MessageCase {
  const char* name;
  bool modal;
  /// 'c' click, 'e' Escape, 'k' another key, 'd' drag over with a source, 'x' a discard of another id.
  char message;
  bool answer;
  bool discarded;
};

class OverlayMessages : public OverlayTest, public ::testing::WithParamInterface<MessageCase> {};

// Maps a letter to an event by position: 'd' is at index 3 of kinds, so it gets ids[3], kDragOver.
// Both lists must keep the same order, and kind must be one of the five letters, since find
// returns npos otherwise and would index past the array.
Event Make(char kind, Object& source) {
  const Key32 ids[] = {MsgID::kMouseDown, MsgID::kKeyDown, MsgID::kKeyDown, MsgID::kDragOver, kDiscardOverlay};
  const std::string kinds = "cekdx";
  Event msg(ids[kinds.find(kind)]);
  if (kind == 'e') Setter<System::KeyCode>::Set(msg, Property::kKeycode, System::kKeyEscape);
  if (kind == 'k') Setter<System::KeyCode>::Set(msg, Property::kKeycode, System::kKeySpace);
  if (kind == 'd') Setter<Object>::Set(msg, Property::kDragSource, source);
  if (kind == 'x') Setter<Key32>::Set(msg, kOverlayID, Key32("other"));
  return msg;
}

TEST_P(OverlayMessages, AnswerAsTheTableSays) {
  const MessageCase& c = GetParam();
  // The last argument makes the overlay a drag target, which the 'd' row needs to get its true
  // answer.
  Object& overlay = AquireOverlay(*parent, kPopup, c.modal, true);
  Event msg = Make(c.message, *sibling);
  EXPECT_EQ(overlay.Send(msg, overlay), c.answer);
  EXPECT_EQ(overlay.GetID() != kPopup, c.discarded);
}

INSTANTIATE_TEST_SUITE_P(
    Overlay, OverlayMessages,
    ::testing::Values(MessageCase{"AClickDiscardsAndGoesOn", false, 'c', false, true},
                      MessageCase{"EscapeDiscardsAndIsTaken", false, 'e', true, true},
                      MessageCase{"OtherKeysPass", false, 'k', false, false},
                      MessageCase{"ModalSwallowsClicks", true, 'c', true, false},
                      MessageCase{"ModalSwallowsEscape", true, 'e', true, false},
                      MessageCase{"ModalSwallowsOtherKeys", true, 'k', true, false},
                      MessageCase{"ADragTargetAcceptsDrags", false, 'd', true, false},
                      MessageCase{"ADiscardOfAnotherIdPasses", true, 'x', false, false}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

/// Counts the key presses that reach it, by where they came from.
class KeyCounter final : public Object {
 public:
  bool OnMessage(Object& source, Msg& msg) override {
    if (msg.GetID() == MsgID::kKeyDown) sources.push_back(&source);
    // Returning false leaves the key unhandled, so it can climb on to the next object and be
    // counted there too.
    return false;
  }
  std::vector<Object*> sources;
};

// A click on a modal overlay gives it the focus; its keys used to stop
// there, so the window's shortcuts did nothing until a click elsewhere.
TEST_F(OverlayTest, AModalOverlaysKeysSkipWhatItCoversAndGoOnUpFromAbove) {
  struct Case {
    const char* name;
    bool modal;
    System::KeyCode key;
    std::size_t coveredHears, aboveHears;
  };
  const Case cases[] = {
      {"modal, F8", true, System::kKeyF8, 0, 1},
      {"modal, Escape", true, System::kKeyEscape, 0, 1},
      {"not modal, F8", false, System::kKeyF8, 1, 1},
  };
  for (const Case& c : cases) {
    const Reference<KeyCounter> above(*new (Vantor::Heap{}) KeyCounter());
    const Reference<KeyCounter> covered(*new (Vantor::Heap{}) KeyCounter());
    covered->SetParent(*above);
    Object& overlay = AquireOverlay(*covered, kPopup, c.modal, false);
    // OnKeyPress has to stand left of the ||: with c.modal false, the other order would
    // short-circuit, no key would be sent, and the counts of 1 below would fail. The answer itself
    // is only checked for modal overlays.
    EXPECT_TRUE(overlay.OnKeyPress(c.key, false) || !c.modal) << c.name;
    EXPECT_EQ(covered->sources.size(), c.coveredHears) << c.name;
    EXPECT_EQ(above->sources.size(), c.aboveHears) << c.name;
    EXPECT_EQ(overlay.GetID(), kPopup) << c.name << ": the modal overlay stays";
  }
}

// Here the parent has no parent of its own, so there is nothing above to pass the key to, and the
// modal overlay still reports it as taken.
TEST_F(OverlayTest, AModalOverlayOnARootKeepsItsKeys) {
  Object& overlay = AquireOverlay(*parent, kPopup, true, false);
  EXPECT_TRUE(overlay.OnKeyPress(System::kKeyF8, false));
}

TEST_F(OverlayTest, AnOverlayThatIsNoDragTargetRefusesDrags) {
  Object& overlay = AquireOverlay(*parent, kPopup, false, false);
  Event msg = Make('d', *sibling);
  EXPECT_FALSE(overlay.Send(msg, overlay));
}

}  // namespace
}  // namespace Vantor::GLX
