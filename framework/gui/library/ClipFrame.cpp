/*
 * Wraps the standard layout of a frame so that alignment can clip or hold the children.
 * OnSetLayout keeps the standard functions and hands out Measure and OnAlign instead; Measure
 * works out the variant that OnAlign uses as a table index, so a changed child count takes effect
 * only at the next measure. On release and destruction, the limits stored under kID are lifted
 * from the children.
 */
#include "framework/gui/library/ClipFrame.h"

#include "framework/core/NullInstance.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/UniformTable.h"

namespace Vantor::GLX {

namespace {

constexpr unsigned int kBoundsBits = Detail::CStyle::kPresentMinimum | Detail::CStyle::kPresentMaximum;

unsigned int CountChildren(const Core::Object& object) noexcept {
  unsigned int count = 0;
  for (const Core::Object* child = object.GetLast(); child; child = child->GetPrevious()) ++count;
  return count;
}

}  // namespace

ClipFrame::~ClipFrame() { LiftLimits(); }

bool ClipFrame::OnReleaseData(void* context) {
  // Before the children go.
  LiftLimits();
  return Object::OnReleaseData(context);
}

void ClipFrame::OnSetLayout(Vantor::Object& layoutData, LayoutFn& accommodate, LayoutFn& align) {
  Object::OnSetLayout(layoutData, accommodate, align);
  // The pixel-rounded align function of the index, whatever the provider.
  const auto& record = static_cast<const Detail::LayoutData&>(layoutData);
  // Saved before the two references are overwritten, as Measure and AlignStandard call through
  // this pair.
  mStandard = {accommodate, Detail::st_alignfns[record.layout_flags | record.cstyle->GetBlock().layoutFlags]};
  accommodate = &Measure;
  align = &OnAlign;
}

void ClipFrame::Measure(Core::Object& node, Vantor::Object& layoutData) {
  ClipFrame& frame = static_cast<ClipFrame&>(node);
  frame.mStandard.accommodate(node, layoutData);
  // With clip 1, vertical flow and one child the variant is 1 + 4 = 5; with three children, or
  // none, it is 13.
  frame.mVariant = static_cast<unsigned char>(frame.mClip | (frame.GetLayoutData().layout_flags & 1u) << 2 |
                                              (CountChildren(frame) != 1 ? 8u : 0u));
}

void ClipFrame::OnAlign(Core::Object& node, Vantor::Object& layoutData) {
  ClipFrame& frame = static_cast<ClipFrame&>(node);
  Detail::st_clipframealignfns[frame.mVariant & 15u](frame, static_cast<Detail::LayoutData&>(layoutData));
}

void ClipFrame::AlignStandard(ClipFrame& frame, Detail::LayoutData& record) { frame.mStandard.align(frame, record); }

void ClipFrame::LiftLimits() {
  const Detail::CStyle& none = *Vantor::Detail::NullInstance<Detail::CStyle>::instance;
  for (Core::Object* child = GetLast(); child; child = child->GetPrevious()) {
    if (!child->IsA<Object>()) continue;
    Object& content = static_cast<Object&>(*child);
    const Detail::CStyle& mod = content.SearchMod(kID);
    if (&mod == &none) continue;
    // A modifier that gives nothing but bounds among its low eight presence bits is dropped whole.
    // If it also gives, say, scale (bit 6), only its bounds are opened to kSmall and kLarge, so
    // the scale survives.
    if ((mod.GetBlock().present & 0xFFu & ~kBoundsBits) == 0)
      content.ClearMod(kID);
    else
      SetBounds(content, kID, kSmall, kLarge);
  }
}

namespace Detail {

namespace {

constexpr UniformTable<ClipFrame::AlignFn, 16> kStandardVariants(&ClipFrame::AlignStandard);

}  // namespace

const ClipFrame::AlignFn* st_clipframealignfns = kStandardVariants.entries;

}  // namespace Detail

ClipFrame& CreateClipFrame(unsigned char clip) { return *new (Vantor::Heap{}) ClipFrame(clip); }

}  // namespace Vantor::GLX
