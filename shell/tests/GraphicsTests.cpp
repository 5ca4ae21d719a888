/*
 * Checks the shell's style registry against its style sheet: the life of its one instance, the
 * handles it keeps into the sheet, and the style it gives to an object according to a StyledType's
 * class and number. Styles are compared by address, since a handle is meant to be the sheet's own
 * block and not an equal copy. A block that isn't found is represented by the shared null style,
 * so a test rules that out before it trusts an equality. The log is part of the result as well,
 * because missing blocks and unstyled types are reported there.
 */
#include "shell/Graphics.h"

#include "framework/core/file/FileLocator.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/library/tests/StyleTesting.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/DragEdit.h"
#include "framework/gui/widgets/Form.h"
#include "framework/gui/widgets/Label.h"
#include "framework/gui/widgets/List.h"
#include "framework/gui/widgets/ScrollerType.h"
#include "framework/gui/widgets/TabGroup.h"
#include "framework/gui/widgets/TextEdit.h"
#include "framework/gui/widgets/Vector.h"
#include "shell/DialogTexts.h"
#include "shell/Library.h"
#include "shell/Property.h"
#include "shell/PropertyDeclarations.h"
#include "shell/StyledType.h"
#include "shell/tests/ShellSheetFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <iterator>
#include <string>

// The shell's registry over its embedded sheet: the one instance, its
// handles into the sheet and the look it gives each shell-styled type.

namespace ORV::Testing {
namespace {

using Vantor::Key32;
using Vantor::Reference;
using Vantor::GLX::Button;
using Vantor::GLX::Form;
using Vantor::GLX::Label;
using Vantor::GLX::Style;
using Vantor::GLX::TextEdit;
using GLXObject = Vantor::GLX::Object;
using Vantor::GLX::Testing::SameFloats;

// One shared object stands for "no style", so its address can be compared like that of a real one.
Style& NullStyle() { return *Vantor::Detail::NullInstance<Style>::instance; }

/// The style at path below root, or the null style.
const Style& At(const Style& root, const std::string& path) {
  // Turns the null pointer of a failed search into the null style, the same thing a handle holds
  // when its block is missing. The two sides of a comparison then agree for a missing block too.
  const Style* at = FindStyle(root, path);
  return at ? *at : NullStyle();
}

class ShellGraphics : public ShellSheetTest {
 protected:
  // The sheet fixture is set up before the registry is acquired, and the teardown releases the
  // registry first. The reference held here keeps the instance alive for the whole test.
  void SetUp() override {
    ShellSheetTest::SetUp();
    mGraphics = &Graphics::Aquire();
  }
  void TearDown() override {
    mGraphics = nullptr;
    ShellSheetTest::TearDown();
  }

  Reference<Graphics, false> mGraphics;
};

// Made here without a shell library, whose IDE client would be read from
// unbuilt storage: the sheet goes to no IDE instead.
TEST_F(ShellGraphics, OneInstanceLivesInTheStorageUntilItsLastReferenceGoes) {
  // A precondition of the test and not a result: with a library present, acquiring the registry
  // would take another path.
  ASSERT_FALSE(Library::Exists());
  EXPECT_EQ(mGraphics.Get(), graphics);
  EXPECT_EQ(&Graphics::Aquire(), graphics) << "a second call makes no other";
  EXPECT_EQ(graphics->sheet->GetID(), Key32("orv"));
  // Drops the last reference, which ends the instance. The call to Aquire two checks earlier kept
  // no reference, so it doesn't hold the instance alive.
  mGraphics = nullptr;
  EXPECT_FALSE(Vantor::Detail::The<Graphics>::IsAwake());
  mGraphics = &Graphics::Aquire();
  EXPECT_TRUE(Vantor::Detail::The<Graphics>::IsAwake()) << "made again";
  EXPECT_EQ(mGraphics.Get(), graphics);
}

TEST_F(ShellGraphics, EveryHandleIsTheSheetBlockAtItsPath) {
  const Graphics& g = *mGraphics;
  // Pairs a handle with the path of its block, where " > " steps down one nesting level. "Dialog >
  // footer > Button" is the Button block inside footer inside Dialog.
  const std::pair<const Style*, const char*> cases[] = {
      {&g.dragOver, "DragOver"},
      {&g.menu, "Menu"},
      {&g.dialog, "Dialog"},
      {&g.dialogHeader, "Dialog > header"},
      {&g.dialogFooter, "Dialog > footer"},
      {&g.dialogButton, "Dialog > footer > Button"},
      {&g.largeDialog, "LargeDialog"},
      {&g.prefs, "Prefs"},
      {&g.overlay, "Overlay"},
      {&g.wizard, "Wizard"},
      {&g.paragraph, "Paragraph"},
      {&g.message, "Message"},
      {&g.busy, "Busy"},
      {&g.section, "Section"},
      {&g.sectionBody, "Section > body"},
      {&g.list, "Section > body > List"},
      {&g.listItem, "Section > body > List > item"},
      {&g.keyValueItem, "Section > body > List > KeyValueItem"},
      {&g.propertySection, "PropertySection"},
      {&g.propertyBody, "PropertySection > body"},
      {&g.propertyInfo, "PropertySection > body > Info"},
      {&g.propertyPopup, "PropertySection > body > Popup"},
      {&g.propertyTextEdit, "PropertySection > body > TextEdit"},
      {&g.propertyOption, "PropertySection > body > Option"},
      {&g.propertyAction, "PropertySection > body > Action"},
      {&g.buttonBar, "Section > body > ButtonBar"},
      {&g.buttonBarButton, "Section > body > ButtonBar > Button"},
  };
  // Ties the table to its expected length, so an entry can't be dropped or added without this
  // number being changed too.
  static_assert(std::size(cases) == 27);
  for (const auto& [held, path] : cases) {
    // Needed beside the equality below: for a path the sheet lacks, At also returns the null
    // style, and two missing blocks would compare as equal.
    EXPECT_NE(held, &NullStyle()) << path;
    EXPECT_EQ(held, &At(*g.sheet, path)) << path;
  }
}

TEST_F(ShellGraphics, ShellOverlaysTakeTheIdOfTheirBlock) { EXPECT_EQ(mGraphics->overlay.GetID(), kOverlayID); }

TEST_F(ShellGraphics, EachShellTypeTakesItsStyle) {
  const Graphics& g = *mGraphics;
  const Style& wizard = g.wizard;
  // Holds a factory instead of a finished object, so the object is made in the loop after its
  // style has been checked. The style is a reference because its address is what gets compared.
  struct Case {
    const char* type;
    std::function<Reference<GLXObject>()> make;
    const Style& style;
  };
  // The number picks the style within one widget class: Form 1 takes Section, Form 2
  // PropertySection and Form 3 the wizard's Page. Different classes may share a block, as the
  // viewport and both scrollers do with the list.
  const Case cases[] = {
      {"Form 1", [&] { return Reference<GLXObject>(new (Vantor::Heap{}) StyledType<Form, 1>(g, L"Audio")); },
       g.section},
      {"Form 2", [&] { return Reference<GLXObject>(new (Vantor::Heap{}) StyledType<Form, 2>(g, L"MIDI")); },
       g.propertySection},
      {"Form 3", [&] { return Reference<GLXObject>(new (Vantor::Heap{}) StyledType<Form, 3>(g, L"Login")); },
       At(wizard, "Page")},
      {"TabGroup 2", [&] { return Reference<GLXObject>(new (Vantor::Heap{}) StyledType<Vantor::GLX::TabGroup, 2>(g)); },
       g.propertySection},
      {"Button 3", [&] { return Reference<GLXObject>(new (Vantor::Heap{}) StyledType<Button, 3>(g, L"Forgot?")); },
       At(wizard, "Option")},
      {"Button 4", [&] { return Reference<GLXObject>(new (Vantor::Heap{}) StyledType<Button, 4>(g, L"On")); },
       g.propertyOption},
      {"Button 5", [&] { return Reference<GLXObject>(new (Vantor::Heap{}) StyledType<Button, 5>(g, L"Reset")); },
       g.propertyAction},
      {"Object 29", [&] { return Reference<GLXObject>(new (Vantor::Heap{}) StyledType<GLXObject, 29>(g)); },
       g.buttonBar},
      {"Button 29", [&] { return Reference<GLXObject>(new (Vantor::Heap{}) StyledType<Button, 29>(g, L"Add")); },
       g.buttonBarButton},
      {"ViewPort 0",
       [&] {
         return Reference<GLXObject>(new (Vantor::Heap{}) StyledType<Vantor::GLX::ViewPort, 0>(g, false, false, false));
       },
       g.list},
      {"ScrollerType<Vector> 0",
       [&] { return Reference<GLXObject>(new (Vantor::Heap{}) StyledType<Vantor::GLX::ScrollerType<Vantor::GLX::Vector>, 0>(g)); },
       g.list},
      {"ScrollerType<List> 0",
       [&] { return Reference<GLXObject>(new (Vantor::Heap{}) StyledType<Vantor::GLX::ScrollerType<Vantor::GLX::List>, 0>(g)); },
       g.list},
      {"Label 6",
       [&] {
         return Reference<GLXObject>(new (Vantor::Heap{})
                                         StyledType<Label, 6>(g, L"Item", Vantor::GLX::Text::kClipNone));
       },
       g.listItem},
      {"Label 7",
       [&] {
         return Reference<GLXObject>(new (Vantor::Heap{})
                                         StyledType<Label, 7>(g, L"/a/b/c", Vantor::GLX::Text::kClipNone));
       },
       g.listItem},
  };
  for (const Case& c : cases) {
    // Stops at a case whose block is missing from the sheet, as the comparison below would then
    // pass with the null style on both sides.
    ASSERT_NE(&c.style, &NullStyle()) << c.type;
    // The temporary reference returned by make lives until the end of the full expression, so the
    // object still exists while its style's address is read.
    EXPECT_EQ(&c.make()->GetBaseStyle(), &c.style) << c.type;
  }
  // The message is evaluated only when the check fails, that is when there is at least one line,
  // so indexing the first is valid here.
  EXPECT_TRUE(mLog.GetLines().empty()) << mLog.GetLines()[0];
}

TEST_F(ShellGraphics, AWizardPageLaysItsBodyOutOnTheFirstAndThirdAxisBits) {
  StyledType<Form, 3> page(*mGraphics, L"Login");
  // The mask keeps the lowest four flags. 0x05 is binary 0101, so bits 0 and 2 are set and bits 1
  // and 3 must be clear.
  EXPECT_EQ(page.GetBody().GetLayoutData().layout_flags & 0x0Fu, 0x05u);
}

TEST_F(ShellGraphics, APathItemCutsItsTextAsAPath) {
  // Both labels are constructed with kClipNone. Number 7 replaces that with the path clip, while
  // number 6, which shares the same style block, leaves it alone.
  StyledType<Label, 7> path(*mGraphics, L"/a/b/c", Vantor::GLX::Text::kClipNone);
  StyledType<Label, 6> item(*mGraphics, L"c", Vantor::GLX::Text::kClipNone);
  EXPECT_EQ(path.GetText().GetClip(), Vantor::GLX::Text::kClipPath);
  EXPECT_EQ(item.GetText().GetClip(), Vantor::GLX::Text::kClipNone);
}

/// What a text-field row holds: a name label, then its text field.
class TextFieldRow : public GLXObject {
 public:
  // The label is attached before the field. Both are members of the row, so they live and die with
  // it and need no reference of their own.
  TextFieldRow() {
    key.SetParent(*this);
    value.SetParent(*this);
  }
  Label key{Vantor::WStringView(L"Name"), Vantor::GLX::Text::kClipNone};
  TextEdit value{false};
};

TEST_F(ShellGraphics, APropertyTextFieldTakesTheMouseInItsFieldAndCutsItsText) {
  TextFieldRow row;
  // Apply takes the styler from the named type, not from the object's real class, so a plain row
  // of this test can be styled as the shell's property row.
  mGraphics->Apply<StyledType<Property<GLXObject, TextEdit, Label>, 4>>(row);
  EXPECT_EQ(&row.GetBaseStyle(), &mGraphics->propertyTextEdit);
  EXPECT_EQ(row.value.MouseEnabled(), 1u);
  // Starts as null so that a query nobody answers is caught by the first assertion. The type check
  // after it must hold before the cast further down.
  Vantor::Object* text = nullptr;
  row.value.GetContent().OnQueryObject(Vantor::Address::Of<Vantor::GLX::Text>(Key32()), text);
  ASSERT_NE(text, nullptr);
  ASSERT_TRUE(text->IsA<Vantor::GLX::Text>());
  EXPECT_EQ(static_cast<Vantor::GLX::Text*>(text)->GetClip(), Vantor::GLX::Text::kClipRight);
}

TEST_F(ShellGraphics, AWizardInputRowLaysItselfOutOnTheFirstAxisBit) {
  TextFieldRow row;
  // Number 3 selects the wizard's look where 4 selects the property look. The value's class
  // decides the block: a TextEdit leads to InputSection, a Button to ActionButton.
  mGraphics->Apply<StyledType<Property<GLXObject, TextEdit, Label>, 3>>(row);
  EXPECT_EQ(&row.GetBaseStyle(), &At(mGraphics->wizard, "InputSection"));
  EXPECT_EQ(row.GetLayoutData().layout_flags & 0x0Fu, 0x01u);
  GLXObject action;
  mGraphics->Apply<StyledType<Property<GLXObject, Button, Label>, 3>>(action);
  EXPECT_EQ(&action.GetBaseStyle(), &At(mGraphics->wizard, "ActionButton"));
}

TEST_F(ShellGraphics, RowsOfEveryKindTakeTheirPropertyStyle) {
  GLXObject info, chooser, button;
  // Three plain objects differ only in the type they are styled as. The first parameter of
  // Property makes the difference here: Popup and Button both lead to the popup style, a bare
  // object to the info style.
  mGraphics->Apply<StyledType<Property<GLXObject, Label, Label>, 4>>(info);
  mGraphics->Apply<StyledType<Property<Popup, Label, Label>, 4>>(chooser);
  mGraphics->Apply<StyledType<Property<Button, Label, Label>, 4>>(button);
  EXPECT_EQ(&info.GetBaseStyle(), &mGraphics->propertyInfo);
  EXPECT_EQ(&chooser.GetBaseStyle(), &mGraphics->propertyPopup);
  EXPECT_EQ(&button.GetBaseStyle(), &mGraphics->propertyPopup);
}

TEST_F(ShellGraphics, TheShellRegistryDoesNotStyleDragEditRows) {
  const StyledType<Property<GLXObject, Vantor::GLX::DragEdit, Label>, 4> row(*mGraphics, L"Gain", L"");
  ASSERT_EQ(mLog.GetLines().size(), 1u);
  // The log line spells out the full type name with its namespaces, so renaming or moving one of
  // these types changes the expected text. The size is asserted first because index 0 needs a line
  // to exist.
  EXPECT_EQ(mLog.GetLines()[0], "ORV::StyledType<ORV::Property<Vantor::GLX::Object, Vantor::GLX::DragEdit, Vantor::GLX::Label>, 4u> not styled!");
}

/// A sheet of the shell's name that the pool finds before the embedded one.
class ShellGraphicsOfAPartSheet : public ShellSheetTest {
 protected:
  void SetUp() override {
    ShellSheetTest::SetUp();
    // The sheet has a Dialog with a header but no footer, a Wizard with an Option, and no Section.
    // The tests of this fixture rely on exactly these gaps.
    Write("orv-styles.txt",
          "id: orv;\nDialog: { size: 1; header: { size: 2; }; };\nWizard: { Option: { size: 3; }; };\n");
    // Attach takes a lock on the file system. It is held in a named variable, so it lasts until
    // SetUp returns.
    const Vantor::File::FileSystem::Lock lock(mPool->GetFileSystem());
    Vantor::File::CreateSearchPath(Wide(mFolder + "/").GetView(), Key32())->Attach(lock, true);
  }
};

TEST_F(ShellGraphicsOfAPartSheet, MissingBlocksLeaveTheirHandlesAndStylersOnTheNullStyle) {
  // Acquired in the test and not in the fixture's base, because the handles are resolved against
  // whichever sheet is found at that moment.
  const Reference<Graphics, false> g(&Graphics::Aquire());
  // The value 2 is written in the part sheet's header block, so reading it back shows that this
  // sheet is the one in use.
  EXPECT_TRUE(SameFloats(Vantor::GLX::Testing::Floats(const_cast<Style&>(g->dialogHeader), "size"), {2}));
  EXPECT_EQ(&g->dialogFooter, &NullStyle());
  EXPECT_EQ(&g->dialogButton, &NullStyle()) << "below a missing block";
  EXPECT_EQ(&g->section, &NullStyle());
  // The extra parentheses keep the macro from splitting its arguments at the comma in the template
  // list.
  EXPECT_EQ((&StyledType<Form, 1>(*g, L"Audio").GetBaseStyle()), &NullStyle());
  EXPECT_EQ((&StyledType<Button, 3>(*g, L"Forgot?").GetBaseStyle()), &At(g->wizard, "Option"));
  // Styled, with the null style: what is logged is each block the part sheet lacks, no "not styled!".
  ASSERT_FALSE(mLog.GetLines().empty());
  // rfind with position 0 can match only at the start, so this tests for a prefix. A "not styled!"
  // line would fail it.
  for (const std::string& line : mLog.GetLines()) EXPECT_EQ(line.rfind("Style missing: ", 0), 0u) << line;
  EXPECT_TRUE(std::any_of(mLog.GetLines().begin(), mLog.GetLines().end(), [](const std::string& line) {
    return line.rfind("Style missing: Dialog > $", 0) == 0;
  })) << "the dialog's footer";
}

}  // namespace
}  // namespace ORV::Testing
