/*
 * Checks that a wrapper built on StyledType takes its base style from a registry while it is being
 * constructed, and what happens when the registry has no entry, a replaced entry or a styler that
 * fails. The tests register stylers for wrapper types, construct widgets against the registry and
 * compare the address from GetBaseStyle with the styles the fixture holds. A captured log shows
 * whether a lookup came up empty, and retain and object counts show who still holds what.
 */
#include "shell/CSS.h"

#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/render/tests/LogCapture.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/Form.h"
#include "framework/gui/widgets/Label.h"
#include "shell/StyledType.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

// Styling by widget type: the styler of the wrapper's static type, looked
// up through the registry and its ancestors, applied once at construction.

namespace ORV::Testing {
namespace {

using Vantor::Heap;
using Vantor::Key32;
using Vantor::Reference;
using Vantor::GLX::Button;
using Vantor::GLX::Form;
using Vantor::GLX::Style;

/// A product page made from the role-3 form wrapper.
class Page final : public StyledType<Form, 3> {
 public:
  explicit Page(const CSS& registry) : StyledType(registry, L"Welcome") {}
};

using Option = StyledType<Button, 4>;
using Action = StyledType<Button, 5>;

class Registry : public Vantor::GLX::Testing::HeldLibraryTest {
 protected:
  /// The styles and what they compiled go before the library's null objects.
  void TearDown() override {
    // Members would otherwise live until the fixture's destructor, which runs after TearDown. The
    // registry goes first because its stylers hold references to the styles; only then can the two
    // references below be the last ones.
    mRegistry = nullptr;
    mOption = nullptr;
    mAction = nullptr;
    HeldLibraryTest::TearDown();
  }
  // A library-wide count, so it is useful only as a difference between two readings.
  static unsigned int LiveObjects() { return Vantor::GLX::Object::st_tokens.GetCount(); }

  Vantor::GLX::Testing::LogCapture mLog;
  Reference<CSS, false> mRegistry{new (Heap{}) CSS()};
  Reference<Style, false> mOption{new (Heap{}) Style(1.0f, Key32("Option"))};
  Reference<Style, false> mAction{new (Heap{}) Style(1.0f, Key32("Action"))};
};

// Both wrappers derive from Button and differ just in the number 4 or 5, so a lookup by widget
// class would give them the same style.
TEST_F(Registry, TwoRolesOfOneClassGetTheirOwnStyles) {
  EXPECT_EQ(&mRegistry->Register<Option>(*mOption), mOption.Get());
  mRegistry->Register<Action>(*mAction);
  const Option option(*mRegistry, L"Animations");
  const Action action(*mRegistry, L"Reset");
  EXPECT_EQ(&option.GetBaseStyle(), mOption.Get());
  EXPECT_EQ(&action.GetBaseStyle(), mAction.Get());
  const Button plain(L"Plain");
  EXPECT_NE(&plain.GetBaseStyle(), mOption.Get()) << "the widget class itself has no styler";
  EXPECT_TRUE(mLog.GetLines().empty());
}

// Page itself is never registered. It hands the registry to its StyledType<Form, 3> base, whose
// constructor looks up its own static type and so finds mOption.
TEST_F(Registry, ASubclassOfAWrapperIsStyledAsTheWrapper) {
  mRegistry->Register<StyledType<Form, 3>>(*mOption);
  Page page(*mRegistry);
  EXPECT_EQ(&page.GetBaseStyle(), mOption.Get());
  EXPECT_EQ(page.GetHeader().GetText().GetValue(), Vantor::WString(L"Welcome"));
}

TEST_F(Registry, TheSecondRegistrationOfATypeWins) {
  mRegistry->Register<Option>(*mOption);
  mRegistry->Register<Option>(*mAction);
  const Option option(*mRegistry, L"Animations");
  EXPECT_EQ(&option.GetBaseStyle(), mAction.Get());
}

TEST_F(Registry, ARegistryAsksItsParentForTypesItDoesNotKnow) {
  // Option is registered in the parent alone, so the child's lookup climbs and yields mOption.
  // Action is in both: the child's own entry wins and gives mAction, while a lookup that starts at
  // the parent gives mOption.
  CSS* child = new (Heap{}) CSS();
  mRegistry->Add(*child);
  ASSERT_EQ(child->GetParent(), mRegistry.Get());
  mRegistry->Register<Option>(*mOption);
  mRegistry->Register<Action>(*mOption);
  child->Register<Action>(*mAction);
  EXPECT_EQ(&Option(*child, L"From the parent").GetBaseStyle(), mOption.Get());
  EXPECT_EQ(&Action(*child, L"Its own").GetBaseStyle(), mAction.Get());
  EXPECT_EQ(&Action(*mRegistry, L"Parent's").GetBaseStyle(), mOption.Get()) << "never a child's";
}

// A wrapper is styled inside its own constructor, where the object is still
// of the wrapper's class: that is the name a subclass's line shows.
TEST_F(Registry, AnUnknownTypeIsLoggedByItsClassNameAndKeepsItsStyle) {
  const Page page(*mRegistry);
  ASSERT_EQ(mLog.GetLines().size(), 1u);
  EXPECT_EQ(mLog.GetLines()[0], "ORV::StyledType<Vantor::GLX::Form, 3u> not styled!");
  EXPECT_EQ(mLog.GetTypes()[0], Vantor::Debug::kLogTrace);
  // A label built without a registry has the untouched default style, which gives the page's style
  // something to be compared with.
  const Vantor::GLX::Label label(Vantor::WStringView(L"Plain"), Vantor::GLX::Text::kClipNone);
  EXPECT_EQ(&page.GetBaseStyle(), &label.GetBaseStyle()) << "the style a new object has";
}

// The styler throws inside the wrapper's constructor, so the new expression must destroy the
// finished base parts and give the memory back. The count is read after registration, so that it
// covers the construction alone.
TEST_F(Registry, AStylerThatThrowsLeavesNoObjectBehind) {
  mRegistry->Register<Option>(CSS::Styler([](Vantor::GLX::Object&) { throw std::runtime_error("no look"); }));
  const unsigned int before = LiveObjects();
  EXPECT_THROW((void)new (Heap{}) Option(*mRegistry, L"Broken"), std::runtime_error);
  EXPECT_EQ(LiveObjects(), before);
}

TEST_F(Registry, AnEmptyStylerThrowsWhenApplied) {
  // Registering an empty function is accepted; the exception comes when a constructor calls it.
  mRegistry->Register<Option>(CSS::Styler());
  EXPECT_THROW((Option(*mRegistry, L"Empty")), std::bad_function_call);
}

TEST_F(Registry, AStylerHoldsItsStyleUntilTheRegistryGoes) {
  // The fixture's own reference is part of this baseline n. Two registrations make it n + 2,
  // replacing one of them n + 1, and the end of the registry brings it back to n.
  const unsigned int alone = mOption->GetRetainCount();
  mRegistry->Register<Option>(*mOption);
  mRegistry->Register<StyledType<Button, 29>>(*mOption);
  EXPECT_EQ(mOption->GetRetainCount(), alone + 2);
  mRegistry->Register<StyledType<Button, 29>>(*mAction);
  EXPECT_EQ(mOption->GetRetainCount(), alone + 1) << "a replaced styler lets its style go";
  mRegistry = nullptr;
  EXPECT_EQ(mOption->GetRetainCount(), alone);
}

}  // namespace
}  // namespace ORV::Testing
