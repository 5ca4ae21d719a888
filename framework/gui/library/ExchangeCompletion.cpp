#include "framework/gui/library/ExchangeCompletion.h"

#include "framework/core/NullInstance.h"
#include "framework/gui/library/CStyle.h"
#include "framework/gui/tree/ObjectInternal.h"

namespace Vantor::GLX::Detail {

namespace {

/// What a content's empty-key modifier may carry of its own. Not the
/// opacity, which the exchange set to hide it, nor the render mode, which
/// the exchange set too and which the restored copy resets anyway: counting
/// it would keep a modifier of the exchange's own on every content.
constexpr unsigned int kOwnSettings = CStyle::kPresentZIndex | CStyle::kPresentMargin | CStyle::kPresentPadding |
                                      CStyle::kPresentMinimum | CStyle::kPresentMaximum | CStyle::kPresentScale;

/// The modifier keeps what it carries of its own, now opaque and drawn as
/// usual; one that carried nothing else goes.
void Restore(Object& content) {
  const CStyle& mod = content.SearchMod(Key32());
  if (&mod == Vantor::Detail::NullInstance<CStyle>::instance) return;
  if ((mod.GetBlock().present & kOwnSettings) == 0) return content.ClearMod(Key32());
  const Reference<const CStyle> opaque(&CStyle::Create(mod, mod.GetBlock().scale, 1, CStyle::kRenderAuto));
  content.SetMod(Key32(), *opaque);
}

}  // namespace

void RemoveFromParent(Core::Object& child) {
  Core::Object& parent = child.GetParent();
  if (&parent == Vantor::Detail::NullInstance<Core::Object>::instance) return;
  parent.Accommodate();
  Core::Object::Internal::CountChange();
  child.Detach();
}

void ExchangeCompletion::operator()() const {
  if (Object* content = mContent.Get()) Restore(*content);
  if (Object* outgoing = mOutgoing.Get()) RemoveFromParent(*outgoing);
  if (Object* incoming = mIncoming.Get()) RemoveFromParent(*incoming);
}

}  // namespace Vantor::GLX::Detail
