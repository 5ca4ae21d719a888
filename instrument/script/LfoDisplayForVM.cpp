/*
 * Ties the display to one script LFO: storing the object at the expected address starts the watch,
 * removing that entry ends it, and both calls then go on to the base class. While bound, the
 * holder is that LFO, so an edit writes its shape and reports the change as a value transaction,
 * between the begin and end calls.
 */
#include "instrument/script/LfoDisplayForVM.h"

#include "framework/core/Address.h"
#include "framework/gui/library/TransactionState.h"
#include "instrument/script/Tables.h"

namespace Plexa {

namespace {

namespace GLX = Vantor::GLX;

Vantor::Address LfoAddress() noexcept { return Vantor::Address::Of<NodalVM::LFO>(LfoDisplayForVM::kData); }

}  // namespace

Vantor::Reference<LfoDisplay> LfoDisplayForVM::Create() {
  return Vantor::Reference<LfoDisplay>(*new (Vantor::Heap{}) LfoDisplayForVM());
}

void LfoDisplayForVM::OnStoreObject(Vantor::Address address, Vantor::Reference<Vantor::Object>& object) {
  if (address == LfoAddress() && object.Get() && object->IsA<NodalVM::LFO>()) {
    const auto& lfo = static_cast<const NodalVM::LFO&>(*object);
    Watch(*object, lfo.GetWatchedValues(), NodalVM::LFO::kWatchedValues);
  }
  LfoDisplayImpl::OnStoreObject(address, object);
}

void LfoDisplayForVM::OnRemoveObject(Vantor::Address address) {
  if (address == LfoAddress()) Disconnect();
  LfoDisplayImpl::OnRemoveObject(address);
}

void LfoDisplayForVM::OnBeginEdit() { GLX::Detail::BeginTransaction(*this, 0); }

void LfoDisplayForVM::OnApplyEdit(float shape) {
  // With nothing watched there is no LFO to cast the holder to, so an unbound display drops the
  // edit here.
  if (GetWatchedCount() == 0) return;
  // Bound, the holder is the LFO.
  auto& lfo = static_cast<NodalVM::LFO&>(GetHolder());
  lfo.SetShape(shape);
  GLX::Detail::PerformTransaction(*this, 0);
}

void LfoDisplayForVM::OnEndEdit() { GLX::Detail::EndTransaction(*this, false); }

Vantor::Reference<Display::Content> LfoDisplayForVM::OnClone() const {
  auto& clone = *new (Vantor::Heap{}) LfoDisplayForVM();
  clone.CopyWatch(*this);
  return Vantor::Reference<Display::Content>(clone);
}

}  // namespace Plexa
