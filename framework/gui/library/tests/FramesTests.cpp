/*
 * Checks what two kinds of frame do to their children: one derives a variant from its state and
 * withdraws its limits when it ends, the other scales its content to the width it gets. Nothing
 * here drives the layout, so the tests run the passes by hand after a change and read the result
 * afterwards. A child without a modifier is recognised by the address of the null modifier.
 */
#include "framework/gui/library/ClipFrame.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/ZoomFit.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/NaturalObject.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/ObjectInternal.h"

namespace Vantor::GLX::Testing {
namespace {

// SearchMod returns a reference, so "none set" is this one instance and is compared by address.
const Detail::CStyle& NullModifier() { return *Vantor::Detail::NullInstance<Detail::CStyle>::instance; }

void RunPasses(Core::Object& node) { Core::Object::Internal::Refresh(node); }

class FramesTest : public HeldLibraryTest {};

TEST_F(FramesTest, TheClipFramesVariantHoldsItsClipBitsFlowAndChildCount) {
  Reference<ClipFrame> frame(&CreateClipFrame(0xFF));
  RunPasses(*frame);
  // 0xFF is cut down to its low two bits, 3. Bit 4 stands for the flow and bit 8 for a child count
  // other than one, so the empty frame gives 11.
  EXPECT_EQ(frame->GetVariant(), 3 | 8) << "only two clip bits; no child is not exactly one";
  Object child;
  child.SetParent(*frame);
  RunPasses(*frame);
  EXPECT_EQ(frame->GetVariant(), 3);
  frame->SetFlow(1);
  RunPasses(*frame);
  EXPECT_EQ(frame->GetVariant(), 3 | 4);
  Object second;
  second.SetParent(*frame);
  RunPasses(*frame);
  EXPECT_EQ(frame->GetVariant(), 3 | 4 | 8);
  // The children live on the stack, so the frame lets go of them before they are destroyed.
  frame->Clear();
}

TEST_F(FramesTest, DestroyingAClipFrameLiftsTheLimitsItPutOnItsChildren) {
  // Held outside the inner scope, so that the modifiers can be read after the frame has ended.
  Reference<Object> boundedOnly(new (Vantor::Heap{}) Object());
  Reference<Object> alsoTranslucent(new (Vantor::Heap{}) Object());
  Reference<Object> untouched(new (Vantor::Heap{}) Object());
  {
    Reference<ClipFrame> frame(&CreateClipFrame(2));
    for (Object* child : {boundedOnly.Get(), alsoTranslucent.Get(), untouched.Get()}) child->SetParent(*frame);
    SetBounds(*boundedOnly, kID, kSmall, {30, 1e9f});
    // Only bounds: without the render mode a modifier made by a helper carries.
    Reference<Style> limited = MakeStyle();
    PutNumbers(*limited, "max", {30, 1e9f});
    boundedOnly->SetMod(kID, *Compile(*limited));
    // The opacity gives this modifier something besides bounds. It therefore survives the frame
    // with its upper bound back at kLarge, while a modifier left with nothing is removed.
    SetOpacity(*alsoTranslucent, kID, 0.5f, Detail::CStyle::kRenderAuto);
    SetBounds(*alsoTranslucent, kID, kSmall, {30, 1e9f});
  }
  EXPECT_EQ(&boundedOnly->SearchMod(kID), &NullModifier());
  EXPECT_EQ(GetBounds(*alsoTranslucent, kID).second, kLarge);
  EXPECT_EQ(GetOpacity(*alsoTranslucent, kID), 0.5f);
  EXPECT_EQ(&untouched->SearchMod(kID), &NullModifier()) << "no modifier is made";
}

struct FitCase {
  float room;
  float scale;
};

class ZoomFrame : public FramesTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(ZoomFrame, ScalesItsContentDownOnly) {
  Reference<ZoomFit> frame(&CreateZoomFrame());
  NaturalObject content({100, 40});
  content.SetParent(*frame);
  RunPasses(*frame);
  // The height of 10 is below the content's 40 but plays no part: in a room of 100 the scale stays
  // 1.
  frame->SetSize({GetParam().room, 10});
  frame->Realign();
  // The first pass measured the content. This one applies the scale that follows from the new
  // size.
  RunPasses(*frame);
  EXPECT_EQ(frame->GetContent(), &content);
  EXPECT_EQ(frame->GetLayoutData().measured_size, (Size{100, 40})) << "measured as its content";
  EXPECT_FLOAT_EQ(GetMagnification(content, kID), GetParam().scale) << GetParam().room;
  frame = nullptr;
  EXPECT_EQ(&content.SearchMod(kID), &NullModifier()) << "its end lets the content go";
}

// The content is 100 wide, so a room of 50 gives 0.5, and 400 is held at 1. No room at all leaves
// the scale at 1, while 0.01 would give 0.0001 and is raised to the floor of 1/1024.
INSTANTIATE_TEST_SUITE_P(Rooms, ZoomFrame,
                         ::testing::Values(FitCase{50, 0.5f}, FitCase{100, 1}, FitCase{400, 1}, FitCase{0, 1},
                                           FitCase{0.01f, 1.0f / 1024}));

TEST_F(FramesTest, AZoomFrameWithoutChildrenMeasuresSmall) {
  Reference<ZoomFit> frame(&CreateZoomFrame());
  RunPasses(*frame);
  EXPECT_EQ(frame->GetLayoutData().measured_size, kSmall);
  EXPECT_TRUE(frame->GetLayoutData().reflow);
  EXPECT_EQ(frame->GetContent(), nullptr);
}

}  // namespace
}  // namespace Vantor::GLX::Testing
