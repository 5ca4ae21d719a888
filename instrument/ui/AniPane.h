#pragma once

#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"

namespace Plexa::Detail {

/// A clipped pane that slides objects in over each other (the file
/// browser's folder lists): every child takes the pane's whole size. Three
/// slots rotate through the objects shown; the browser's Enter fills them.
class AniPane : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(AniPane, Vantor::GLX::Object, "Plexa::Detail::AniPane")
 public:
  /// Seconds of a fade in or out, and of the slide.
  static constexpr float kFadeSeconds = 0.25f;
  static constexpr float kSlideSeconds = 0.2f;
  /// Where a slide starts, in pane widths.
  static constexpr float kSlideStart = 1.5f;
  /// The animation key of an entering object.
  static constexpr Vantor::Key32 kAnimationID{0x977A1601u};
  static constexpr unsigned int kSlots = 3;

  /// One shown object: whether it is the active one, and where its slide began.
  struct Slot {
    Vantor::Reference<Vantor::GLX::Object> object;
    bool active = false;
    float start = 0;
  };

  AniPane();
  ~AniPane() override;

  /// Shows object: the active objects fade out and leave, and object
  /// slides in from one and a half pane widths to the right (to the left
  /// when back) while it fades in, and takes the keyboard focus.
  void Enter(Vantor::GLX::Object& object, bool back);

  void OnSetLayout(Vantor::Object& layoutData, LayoutFn& accommodate, LayoutFn& align) override;

  const Slot& GetSlot(unsigned int index) const noexcept { return mSlots[index % kSlots]; }
  unsigned int GetEntryCount() const noexcept { return mEntries; }
  Vantor::GLX::Object& GetInner() noexcept { return mInner; }

 private:
  static void Align(Vantor::GLX::Core::Object& node, Vantor::Object& layoutData);
  /// Fades the active slot's object out and detaches it.
  static void Leave(Slot& slot);

  /// Held by every slot that shows nothing.
  Vantor::GLX::Object mInner;
  Slot mSlots[kSlots];
  unsigned int mEntries = 0;
};

}  // namespace Plexa::Detail
