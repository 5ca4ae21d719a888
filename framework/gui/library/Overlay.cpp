#include "framework/gui/library/Overlay.h"

#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/library/Animation.h"
#include "framework/gui/library/CStyle.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/tree/Context.h"

namespace Vantor::GLX {

namespace {

using Data::Detail::Setter;

/// The ID key of a discarded overlay: no key finds it again.
constexpr Key32 kDiscarded{0xFFFFFFFFu};
/// The modifier that keeps the overlay out of render-to-texture.
constexpr Key32 kOverlayMod{0xFFFFFFFFu};
/// Floating, fit on both axes: it covers its parent. Bits 6 and 7 stay.
constexpr unsigned char kCoverAlignment = 0x3D;
constexpr unsigned char kKeptAlignmentBits = 0xC0;

Object* FindOverlay(Object& parent, Key32 key) {
  for (Core::Object* child = parent.GetLast(); child; child = child->GetPrevious())
    if (static_cast<Object&>(*child).GetID() == key) return static_cast<Object*>(child);
  return nullptr;
}

bool SendDiscard(Object& from, Object& overlay, Key32 key) {
  Data::Dynamic properties;
  Setter<Key32>::Set(properties, kOverlayID, key);
  return Event::Send(from, overlay, kDiscardOverlay, std::move(properties));
}

class Overlay final : public Object {
 public:
  Overlay(bool modal, bool dragTarget) noexcept : mModal(modal), mDragTarget(dragTarget) {}

  void Set(bool modal, bool dragTarget) noexcept {
    mModal = modal;
    mDragTarget = dragTarget;
  }

  bool OnMessage(Object& source, Msg& msg) override {
    const Key32 id = msg.GetID();
    if (id == MsgID::kDragOver) return IsDragDrop(msg, id) && mDragTarget;
    if (id == MsgID::kMouseDown) return OnMouseDown();
    if (const System::KeyCode key = IsKey(msg, MsgID::kKeyDown)) return OnKeyDown(key, msg);
    if (id == kDiscardOverlay && Setter<Key32>::Get(msg, kOverlayID, kDiscarded) == GetID()) return Discard();
    return Object::OnMessage(source, msg);
  }

 private:
  bool OnMouseDown() {
    if (mModal) return true;
    SendDiscard(*this, *this, GetID());
    return false;
  }

  bool OnKeyDown(System::KeyCode key, Msg& msg) {
    if (mModal) return PassOverCovered(msg);
    if (key != System::kKeyEscape) return false;
    SendDiscard(*this, *this, GetID());
    return true;
  }

  /// A modal overlay keeps every key from what it covers, but not from the
  /// window's shortcuts above it. A click on the overlay gives it the focus,
  /// and its keys would otherwise do nothing until a click elsewhere.
  bool PassOverCovered(Msg& msg) {
    Detail::EmitAbove(*this, GetParent(), msg);
    return true;
  }

  bool Discard() {
    const Core::Context access;
    SetID(kDiscarded);
    EnableMouse(false, false);
    Exit(*this, true);
    return true;
  }

  bool mModal;
  bool mDragTarget;
};

Object& MakeOverlay(Object& parent, Key32 key, bool modal, bool dragTarget) {
  auto* overlay = new (Vantor::Heap{}) Overlay(modal, dragTarget);
  overlay->SetAlignFlags(static_cast<unsigned char>((overlay->GetLayoutData().align_flags & kKeptAlignmentBits) |
                                                    kCoverAlignment));
  overlay->SetParent(parent);
  overlay->SetID(key);
  const Detail::CStyle& none = *Vantor::Detail::NullInstance<Detail::CStyle>::instance;
  overlay->SetMod(kOverlayMod, Detail::CStyle::Create(none, 1.0f, 1.0f, Detail::CStyle::kRenderFalse));
  Enter(*overlay, kEnterFade);
  Setter<Animation>::Set(*overlay, MsgID::kDragOver, *Vantor::Detail::NullInstance<Animation>::instance);
  Setter<bool>::Set(*overlay, MsgID::kDragOver, false);
  return *overlay;
}

}  // namespace

Object& AquireOverlay(Object& parent, Key32 key, bool modal, bool dragTarget) {
  Object* found = FindOverlay(parent, key);
  if (!found) return MakeOverlay(parent, key, modal, dragTarget);
  found->SendTop();
  // Only overlays carry the ID keys asked for here.
  static_cast<Overlay&>(*found).Set(modal, dragTarget);
  return *found;
}

bool DiscardOverlay(Object& parent, Key32 key) {
  Object* overlay = FindOverlay(parent, key);
  return overlay && SendDiscard(parent, *overlay, key);
}

}  // namespace Vantor::GLX
