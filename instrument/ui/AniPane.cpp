#include "instrument/ui/AniPane.h"

namespace Plexa::Detail {

AniPane::AniPane() {
  mInner.EnableMouse(false, false);
  for (Slot& slot : mSlots) slot.object = &mInner;
  EnableAutoFit(false, false);
  EnableClip(true);
}

AniPane::~AniPane() = default;

void AniPane::OnSetLayout(Vantor::Object&, LayoutFn& accommodate, LayoutFn& align) {
  accommodate = Vantor::GLX::Detail::GetStandardLayout(static_cast<unsigned char>(ApplyStyle())).accommodate;
  align = &AniPane::Align;
}

void AniPane::Align(Vantor::GLX::Core::Object& node, Vantor::Object&) {
  const Vantor::GLX::Size& size = node.GetSize();
  for (Vantor::GLX::Core::Object* child = node.GetFirst(); child; child = child->GetNext()) child->SetSize(size);
}

}  // namespace Plexa::Detail
