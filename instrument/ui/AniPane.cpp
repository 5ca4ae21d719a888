/*
 * Shows one object at a time in a clipped pane, sliding the new one in while the one before it
 * fades out. Enter first sends the active slot through Leave, then fills the next slot in
 * rotation; the leaving object stays a child until the callback at the end of its fade detaches
 * it.
 */
#include "instrument/ui/AniPane.h"

#include "framework/gui/library/Multi.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/PlayList.h"
#include "framework/gui/library/StockAnimations.h"
#include "framework/gui/library/TransferFunctions.h"
#include "framework/gui/library/WeakObject.h"

namespace Plexa::Detail {

AniPane::AniPane() {
  mInner.EnableMouse(false, false);
  for (Slot& slot : mSlots) slot.object = &mInner;
  EnableAutoFit(false, false);
  EnableClip(true);
}

AniPane::~AniPane() = default;

void AniPane::Enter(Vantor::GLX::Object& object, bool back) {
  for (Slot& slot : mSlots)
    if (slot.active) Leave(slot);
  // The counter only grows and the remainder picks the slot: entries 0, 1 and 2 fill slots 0 to 2,
  // and entry 3 replaces the reference in slot 0.
  Slot& slot = mSlots[mEntries++ % kSlots];
  slot.object = &object;
  slot.active = true;
  // In a pane 200 wide the slide starts at 300, or at -300 when back is set.
  slot.start = GetSize().width * kSlideStart * (back ? -1.0f : 1.0f);
  object.SetAlignment(Vantor::GLX::kPositioningInline, Vantor::GLX::kOrientationNear, Vantor::GLX::kOrientationFit);
  object.SetParent(*this);
  object.SetRect({slot.start, 0, GetSize().width, GetSize().height});
  object.Focus();
  auto& together = *new (Vantor::Heap{}) Vantor::GLX::Multi();
  together.AddScene(Vantor::GLX::CreateMove(object, kSlideSeconds, Vantor::GLX::kOrigin, Vantor::GLX::kEaseOut));
  together.AddScene(Vantor::GLX::CreateFade(object, kAnimationID, 0, 1, kFadeSeconds, Vantor::GLX::kLinear));
  Vantor::GLX::Play(object, kAnimationID, together);
}

void AniPane::Leave(Slot& slot) {
  slot.active = false;
  Vantor::GLX::Object& object = *slot.object;
  object.EnableMouse(false, false);
  // The callback runs after the fade, when the object may already be gone, so it holds it weakly.
  const Vantor::GLX::Detail::WeakObject leaving(object);
  auto& out = *new (Vantor::Heap{}) Vantor::GLX::PlayList();
  out.AddScene(Vantor::GLX::CreateFade(object, Vantor::Key32(), Vantor::GLX::GetOpacity(object, Vantor::Key32()), 0,
                                       kFadeSeconds, Vantor::GLX::kLinear));
  out.AddScene(Vantor::GLX::CreateCallback([leaving] {
    if (Vantor::GLX::Object* gone = leaving.Get()) gone->Detach();
  }));
  Vantor::GLX::Play(object, kAnimationID, out);
}

void AniPane::OnSetLayout(Vantor::Object&, LayoutFn& accommodate, LayoutFn& align) {
  accommodate = Vantor::GLX::Detail::GetStandardLayout(static_cast<unsigned char>(ApplyStyle())).accommodate;
  align = &AniPane::Align;
}

void AniPane::Align(Vantor::GLX::Core::Object& node, Vantor::Object&) {
  const Vantor::GLX::Size& size = node.GetSize();
  for (Vantor::GLX::Core::Object* child = node.GetFirst(); child; child = child->GetNext()) child->SetSize(size);
}

}  // namespace Plexa::Detail
