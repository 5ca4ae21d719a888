#include "framework/gui/library/ViewPort.h"

#include "framework/core/Address.h"
#include "framework/core/AutoNull.h"
#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/library/AutoScroll.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/NullInstances.h"

namespace Vantor::GLX {

namespace {

/// The view port of objects outside every view port: it shows the null view
/// and, being shared, keeps nothing stored in it.
class NullViewPort final : public ViewPort {
 public:
  NullViewPort() : ViewPort(*Vantor::Detail::NullInstance<View>::instance) {}
  void OnStoreObject(Address, Reference<Vantor::Object>&) override {}
};

// With the null window's rank: it is a styled object, made once the null object is.
Vantor::Detail::AutoNullInPlace<kLibraryKey, NullViewPort, ViewPort> gNullViewPort(kNullRankWindow);

const Address kAutoScrollAddress = Address::Of<ViewPort::Private::AutoScroll>(Key32());

bool IsNull(const Core::Object& object) noexcept {
  return &object == Vantor::Detail::NullInstance<Core::Object>::instance;
}

/// Whether object is within, or is, ancestor.
bool IsWithin(const Core::Object& object, const Core::Object& ancestor) noexcept {
  for (const Core::Object* node = &object; !IsNull(*node); node = &node->GetParent())
    if (node == &ancestor) return true;
  return false;
}

}  // namespace

ViewPort::ViewPort(View& view) : mView(view) { Data::Detail::Setter<View>::Set(*this, Key32(), view); }

void ViewPort::StartAutoScroll(float step, bool always) {
  always = always || IsWithin(Core::desktop->GetDragSource(), *this);
  Reference<Vantor::Object> scroll(new (Vantor::Heap{}) Private::AutoScroll(*this, step, always));
  OnStoreObject(kAutoScrollAddress, scroll);
}

void ViewPort::StopAutoScroll() { OnRemoveObject(kAutoScrollAddress); }

ViewPort& GetContainingViewPort(const Core::Object& object) noexcept {
  // The null object is its own parent, so every walk ends there.
  for (const Core::Object* node = &object; !IsNull(*node); node = &node->GetParent())
    if (node->IsA<ViewPort>()) return const_cast<ViewPort&>(static_cast<const ViewPort&>(*node));
  return *Vantor::Detail::NullInstance<ViewPort>::instance;
}

ViewPort::View& GetContainingView(const Core::Object& object) noexcept {
  return GetContainingViewPort(object).GetView();
}

}  // namespace Vantor::GLX
