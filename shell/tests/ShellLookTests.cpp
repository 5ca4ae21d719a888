/*
 * Builds choosers, text fields, notifications and a progress overlay in a test pool and checks
 * which blocks of the embedded sheet they end up using. The fixture acquires the shell's graphics
 * on top of the sheet fixture, and the tests then compare style addresses with the blocks found by
 * path, so an equal copy of a block would fail. The notification tests also run layout passes,
 * because sizes and rectangles are read from the laid-out objects.
 */
#include "framework/core/Dynamic.h"
#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/Label.h"
#include "framework/gui/widgets/TextEdit.h"
#include "shell/CStyle.h"
#include "shell/Graphics.h"
#include "shell/Notifications.h"
#include "shell/Popup.h"
#include "shell/Progress.h"
#include "shell/Property.h"
#include "shell/StyledType.h"
#include "shell/tests/ShellSheetFixture.h"

#include <gtest/gtest.h>

#include <string>

// Rows, notifications and busy indicators in the shell's own look: the
// embedded sheet through the shell's registry.

namespace ORV::Testing {
namespace {

using namespace Vantor;
using GLX::Label;
using GLX::Style;
using GLX::TextEdit;
using GLXObject = GLX::Object;

using Chooser = StyledType<Property<Popup, Label, Label>, 4>;
using Field = StyledType<Property<GLXObject, TextEdit, Label>, 4>;

class ShellLookTest : public ShellSheetTest {
 protected:
  // The base set-up runs first because it attaches the locators through which the pool finds the
  // embedded sheet by name.
  void SetUp() override {
    ShellSheetTest::SetUp();
    mGraphics = &Graphics::Aquire();
  }
  // Releases in the reverse order of SetUp: the graphics go before the base drops the library and
  // deletes the test's folder.
  void TearDown() override {
    mGraphics = nullptr;
    ShellSheetTest::TearDown();
  }
  /// The sheet's block at path; the test fails without one.
  const Style& Block(const std::string& path) const {
    const Style* found = FindStyle(*graphics->sheet, path);
    EXPECT_NE(found, nullptr) << path;
    // EXPECT_NE does not leave the function, so a missing block still needs an object to return.
    // The shared null style lets the caller run on and report its own mismatch.
    return found ? *found : *Vantor::Detail::NullInstance<Style>::instance;
  }

  Reference<Graphics, false> mGraphics;
};

// Both choosers must point at the very same block, and the style of their key label must come from
// the one compiled record stored on that block.
TEST_F(ShellLookTest, TwoChoosersShareOneReadingOfTheSheetsPopupRow) {
  const Reference<Chooser> size(*new (Heap{}) Chooser(*graphics, L"Size", L"Medium"));
  const Reference<Chooser> renderer(*new (Heap{}) Chooser(*graphics, L"Renderer", L"OpenGL"));
  const Style& row = Block("PropertySection > body > Popup");
  EXPECT_EQ(&size->GetBaseStyle(), &row);
  EXPECT_EQ(&renderer->GetBaseStyle(), &row);
  // Looks up the compiled record kept on the block under kCompiledStyleKey. The choosers are built
  // before this, and the assert guards the dereferences below.
  const CStyle* shared = Data::Detail::Setter<CStyle>::Get(const_cast<Style&>(row), Style::kCompiledStyleKey);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(&size->key.GetBaseStyle(), shared->key.Get());
  EXPECT_EQ(&renderer->key.GetBaseStyle(), shared->key.Get());
}

// The empty field applies the content block itself, while the filled one applies that block's
// child whose ID is GLX::kUsed.key. Checking the parent as well rules out a state of the same name
// from another block.
TEST_F(ShellLookTest, AnEmptyFieldShowsTheSheetsHintAndAFilledOneItsText) {
  const Reference<Field> empty(*new (Heap{}) Field(*graphics, L"Name", L""));
  const Reference<Field> filled(*new (Heap{}) Field(*graphics, L"Name", L"Kerf"));
  const Style& content = Block("PropertySection > body > TextEdit > value > content");
  EXPECT_EQ(&empty->value.GetContent().GetAppliedStyle(), &content) << "the block with the hint";
  EXPECT_EQ(filled->value.GetContent().GetAppliedStyle().GetID(), GLX::kUsed.key);
  EXPECT_EQ(filled->value.GetContent().GetAppliedStyle().GetParent(), &content);
}

TEST_F(ShellLookTest, NotificationsTakeTheSheetsListAndItemBlocks) {
  const Reference<GLXObject> host(new (Heap{}) GLXObject());
  ShowNotification(*host, L"Preset saved");
  const Notifications* list = nullptr;
  // Walks from the last child backwards and stops at the first notification list, so other
  // children of the host do not matter.
  for (GLX::Core::Object* child = host->GetLast(); child && !list; child = child->GetPrevious())
    if (child->IsA<Notifications>()) list = static_cast<Notifications*>(child);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(&list->GetBaseStyle(), &Block("Notifications"));
  const GLX::Core::Object* row = list->GetList().GetLast();
  ASSERT_NE(row, nullptr);
  const GLXObject& shown = static_cast<const GLXObject&>(*row->GetLast());
  EXPECT_EQ(&shown.GetBaseStyle(), &Block("Notifications > Item"));
  // The measured size is read on the next line, so the item is laid out first. The cast is needed
  // because the list was reached through a const pointer.
  GLX::Core::Object::Internal::Refresh(const_cast<GLXObject&>(shown));
  EXPECT_GT(shown.GetLayoutData().measured_size.height, 0) << "the item's text has a height";
}

// A row measured its height before its wrapping text had laid out its
// lines, one line short of the text, so the notification showed cut at its
// foot; and a text wider than its host ran past the host's edge.
TEST_F(ShellLookTest, ANotificationRowHoldsItsWholeTextInsideItsHostAtEveryWidth) {
  const std::wstring text = L"Could not open cut.wav [Unknown fileformat]";
  const WString wide(WStringView(text.data(), static_cast<unsigned int>(text.size())));
  // Two animation modes times three widths give six runs, each with its own host. The trace names
  // the run in a failure message.
  for (const bool animated : {true, false}) {
    for (const float width : {800.0f, 300.0f, 120.0f}) {
      SCOPED_TRACE(std::to_string(width) + (animated ? " animated" : " still"));
      // Declared before the host and the notification so that the setting covers their creation
      // and all the frames below.
      const GLX::AnimationScope animations(animated);
      const Reference<GLXObject> host(new (Heap{}) GLXObject());
      host->SetRect({0, 0, width, 400});
      GLX::Core::Object::Internal::Refresh(*host);
      ShowNotification(*host, wide.GetView());
      // Forty ticks of 0.025 add up to 1.0 of player time. Refreshing after each tick lets the
      // layout follow the animation before the rectangles are read.
      for (int frame = 0; frame < 40; ++frame) {
        mLibrary->GetPlayer().Tick(0.025f);
        GLX::Core::Object::Internal::Refresh(*host);
      }
      const Notifications* list = nullptr;
      for (GLX::Core::Object* child = host->GetLast(); child && !list; child = child->GetPrevious())
        if (child->IsA<Notifications>()) list = static_cast<Notifications*>(child);
      ASSERT_NE(list, nullptr);
      GLXObject& row = static_cast<GLXObject&>(*list->GetList().GetLast());
      GLXObject& shown = static_cast<GLXObject&>(*row.GetLast());
      const GLX::Rect rowRect = GLX::GetAbsRect(row);
      const GLX::Rect shownRect = GLX::GetAbsRect(shown);
      // What the text asks for at the width it has: a copy of it, on its own.
      GLXObject& measure = *new (Heap{}) GLXObject();
      // Holds the copy for the rest of this run and releases it at the end of the loop body.
      const Reference<GLXObject> held(measure);
      measure.SetStyle(shown.GetBaseStyle());
      GLX::SetText(measure, WString(wide), Key32());
      // Only the width is taken from the shown item. The height of 1 is a dummy, so the measured
      // height must come from the text wrapped at that width.
      measure.SetRect({0, 0, shownRect.width, 1});
      GLX::Core::Object::Internal::Refresh(measure);
      EXPECT_GE(rowRect.height, measure.GetLayoutData().measured_size.height) << "the row holds the whole text";
      EXPECT_GE(rowRect.y + rowRect.height, shownRect.y + shownRect.height) << "nothing below the row";
      // The host starts at 0, 0, so its right edge is at width and its foot at 400 in the absolute
      // coordinates compared here.
      EXPECT_LE(rowRect.x + rowRect.width, width) << "inside on the right";
      EXPECT_LE(shownRect.x + shownRect.width, width) << "the text wraps inside";
      EXPECT_LE(rowRect.y + rowRect.height, 400.0f) << "inside at the foot";
      EXPECT_GE(rowRect.y, 0.0f);
    }
  }
}

// The overlay's last child must be a Progress object. That type is asserted before the cast, and
// its base style must be the sheet's own block.
TEST_F(ShellLookTest, TheBusyStylesIndicatorIsItsLogoBlock) {
  const Reference<GLXObject> target(new (Heap{}) GLXObject());
  GLXObject& overlay = ShowProgressOverlay(*target, L"Please wait...", graphics->busy, Key32("busy"));
  const GLX::Core::Object* indicator = overlay.GetLast();
  ASSERT_NE(indicator, nullptr);
  ASSERT_TRUE(indicator->IsA<Progress>());
  EXPECT_EQ(&static_cast<const GLXObject&>(*indicator).GetBaseStyle(), &Block("Busy > Logo"));
}

}  // namespace
}  // namespace ORV::Testing
