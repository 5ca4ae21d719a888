/*
 * Checks how a hint entry becomes labels in a box and how an object comes by its hint.
 * MakeHintTest prepares a style with Title and Content children and a two-line hint, lets
 * Detail::MakeHint fill a box, and then inspects the labels, the layout and the fade that the
 * global player drives. The attach test covers SetHint and GetHint, which looks up the object's ID
 * in the file it holds. A last test covers the hint IDs of the undo and redo buttons.
 */
#include "framework/gui/library/GlobalPlayer.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/widgets/Label.h"
#include "instrument/ui/Hint.h"
#include "instrument/ui/HintFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// The hint box the pane and the guide fill, and the undo buttons' hints.

namespace Plexa::Testing {
namespace {

using Vantor::Reference;
using Vantor::GLX::Style;

constexpr char kSheet[] = "A:\n{\n\ttitle: \"The title\";\n\tbody: [ \"one\", \"two\" ];\n};\n";

Reference<HintFile> Parse(const std::string& text) {
  return HintFile::Parse({reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned int>(text.size())},
                         L"test");
}

class MakeHintTest : public Vantor::GLX::Testing::HeldLibraryTest {
 protected:
  // The base fixture comes first, since the styles and objects made here need the library it
  // holds.
  void SetUp() override {
    HeldLibraryTest::SetUp();
    mStyle = Vantor::GLX::Testing::MakeStyle().Get();
    mTitle = &AddChild("Title");
    mContent = &AddChild("Content");
    mBox = new (Vantor::Heap{}) Vantor::GLX::Object();
    mBox->SetStyle(*mStyle);
    mHints = Parse(kSheet);
  }
  void TearDown() override {
    // The box uses the style, so it is released first, and both go before the base fixture lets
    // the library go.
    mBox = nullptr;
    mStyle = nullptr;
    HeldLibraryTest::TearDown();
  }

  Style& AddChild(const char* id) {
    Reference<Vantor::Object> child(*new (Vantor::Heap{}) Style(1.0f, Vantor::Key32(id)));
    // Once the local reference is gone, this store is what keeps the child alive, so the returned
    // reference is good only as long as mStyle holds it. The address carries the same key as the
    // style's own ID.
    mStyle->OnStoreObject(Vantor::Address::Of<Style>(Vantor::Key32(id)), child);
    return static_cast<Style&>(*child);
  }

  /// The box's children in flow order, oldest first.
  std::vector<Vantor::GLX::Core::Object*> Children() const {
    std::vector<Vantor::GLX::Core::Object*> children;
    // GetLast yields the oldest child and GetPrevious steps towards newer ones, so the title comes
    // out first.
    for (Vantor::GLX::Core::Object* at = mBox->GetLast(); at; at = at->GetPrevious()) children.push_back(at);
    return children;
  }
  float Opacity() const { return Vantor::GLX::GetOpacity(*mBox, Vantor::Key32()); }

  Reference<Style, false> mStyle;
  // Like mContent, not owned: it points at a child stored in mStyle.
  Style* mTitle = nullptr;
  Style* mContent = nullptr;
  Reference<Vantor::GLX::Object, false> mBox;
  Reference<HintFile> mHints;
};

TEST_F(MakeHintTest, ATitleAndALabelPerLineReplaceWhatTheBoxHeld) {
  // Held here as well as by the box, so it can still be asked for its parent after MakeHint has
  // removed it.
  Reference<Vantor::GLX::Object> old(new (Vantor::Heap{}) Vantor::GLX::Object());
  old->SetParent(*mBox);
  EXPECT_EQ(&Detail::MakeHint(*mBox, *mHints->Find(Vantor::Key32("A")), 0.8f), mBox.Get());

  const std::vector<Vantor::GLX::Core::Object*> children = Children();
  // One title and two body lines make three labels.
  ASSERT_EQ(children.size(), 3u);
  EXPECT_FALSE(&old->GetParent() == mBox.Get()) << "the earlier content is gone";
  const std::wstring texts[] = {L"The title", L"one", L"two"};
  for (std::size_t i = 0; i < children.size(); ++i) {
    ASSERT_TRUE(children[i]->IsA<Vantor::GLX::Label>()) << i;
    auto& label = static_cast<Vantor::GLX::Label&>(*children[i]);
    const Vantor::WString& text = label.GetText().GetValue();
    EXPECT_EQ(std::wstring(text.GetData(), text.GetSize()), texts[i]);
    EXPECT_EQ(label.GetText().GetClip(), Vantor::GLX::Text::kClipWrap) << i;
    EXPECT_EQ(&label.GetBaseStyle(), i == 0 ? mTitle : mContent) << i;
    EXPECT_EQ(label.MouseEnabled(), 0) << "deaf to the mouse: " << i;
    // Inline, near along the flow, stretched across it.
    EXPECT_EQ(label.GetLayoutData().align_flags & 0x3F, 0x30) << i;
  }
  EXPECT_EQ(&mBox->GetBaseStyle(), mStyle.Get());
  // The mask keeps the low four bits, so other layout flags do not affect the check.
  EXPECT_EQ(mBox->GetLayoutData().layout_flags & 0x0F, Vantor::GLX::kFlowY) << "one vertical flow";
}

TEST_F(MakeHintTest, ADetachedBoxFadesInFromTransparentOverHalfASecond) {
  // Starts from a visible box, so a fade that began at the current opacity would show up in the
  // first check.
  Vantor::GLX::SetOpacity(*mBox, Vantor::Key32(), 0.5f, Vantor::GLX::Detail::CStyle::kRenderAuto);
  Detail::MakeHint(*mBox, *mHints->Find(Vantor::Key32("A")), 0.8f);
  Vantor::GLX::Detail::GlobalPlayer& player = Vantor::GLX::Detail::GetPlayer();
  player.Tick(0.0f);
  EXPECT_EQ(Opacity(), 0.0f) << "a box in no window starts transparent";
  player.Tick(0.25f);
  // Half of the 0.5 seconds has passed: 0.25 / 0.5 * 0.8 = 0.4. After the next tick it is 0.49 /
  // 0.5 * 0.8 = 0.784.
  EXPECT_NEAR(Opacity(), 0.4f, 1e-3f) << "linear";
  player.Tick(0.24f);
  EXPECT_NEAR(Opacity(), 0.784f, 1e-3f);
  // Brings the total to 0.51 seconds, past the end; the opacity must stop at exactly 0.8 and not
  // run on to 0.816.
  player.Tick(0.02f);
  EXPECT_EQ(Opacity(), 0.8f) << "ended";
}

TEST_F(MakeHintTest, AHintWithoutBodyStillHasItsEmptyLine) {
  mHints = Parse("B: { title: T; };");
  Detail::MakeHint(*mBox, *mHints->Find(Vantor::Key32("B")), 1.0f);
  // One label for the title and one for the single empty line that the parser supplies.
  EXPECT_EQ(Children().size(), 2u);
}

using HintAttachTest = Vantor::GLX::Testing::HeldLibraryTest;

// An object shows the hint its ID names in the hint file it holds.
TEST_F(HintAttachTest, SetHintGivesTheObjectTheIDAndTheFile) {
  const Vantor::Reference<HintFile> file = Parse("A: { title: one; };\nB: { title: two; };\n");
  Vantor::Reference<Vantor::GLX::Object> object(new (Vantor::Heap{}) Vantor::GLX::Object());
  EXPECT_EQ(GetHint(*object), nullptr) << "no file";
  EXPECT_EQ(&SetHint(*object, *file, Vantor::Key32("B")), object.Get());
  EXPECT_EQ(object->GetID(), Vantor::Key32("B"));
  EXPECT_EQ(GetHint(*object), file->Find(Vantor::Key32("B")));
  // The lookup happens when GetHint is called, so a new ID changes the hint without another
  // SetHint.
  object->SetID(Vantor::Key32("C"));
  EXPECT_EQ(GetHint(*object), nullptr) << "an ID the file lacks";
  object->SetID(Vantor::Key32());
  EXPECT_EQ(GetHint(*object), nullptr) << "a cleared ID";

  EXPECT_EQ(GetHintFile(*object).GetEntries().GetSize(), 2u);
  // The parsed file is a temporary, so after this statement only the object's own reference can
  // keep it and its entries alive.
  SetHint(*object, *Parse("A: { title: three; };\n"), Vantor::Key32("A"));
  EXPECT_EQ(GetHintFile(*object).GetEntries().GetSize(), 1u) << "the new file replaces the old";
  ASSERT_NE(GetHint(*object), nullptr) << "the object holds its file";
  const Vantor::WString& title = GetHint(*object)->Get<HintFile::kTitle>();
  EXPECT_EQ(std::wstring(title.GetData(), title.GetSize()), L"three");

  Vantor::Reference<Vantor::GLX::Object> bare(new (Vantor::Heap{}) Vantor::GLX::Object());
  EXPECT_EQ(GetHintFile(*bare).GetEntries().GetSize(), 0u) << "an object without a file has the empty one";
}

TEST(UndoHintID, TheButtonsOfThisPlatformTakeTheOSXHints) {
  // The argument picks the direction: false for undo, true for redo.
  EXPECT_EQ(GetUndoHintID(false), Vantor::Key32("UndoOSX"));
  EXPECT_EQ(GetUndoHintID(true), Vantor::Key32("RedoOSX"));
}

}  // namespace
}  // namespace Plexa::Testing
