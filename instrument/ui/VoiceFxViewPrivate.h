#pragma once

#include "audio/sampler/Group.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/core/State.h"
#include "framework/gui/library/Style.h"
#include "instrument/ui/AbstractSelection.h"

#include <utility>

namespace Sampler {

/// What the voice-effect view's parts share (VoiceFxView::Private).
struct VoiceFxViewPrivate {
  /// The view's reading of its style, kept in the style under (this type,
  /// "CStyle"). Each member is the null style where the style has no such child.
  class CStyle final : public Vantor::Object {
    VANTOR_OBJECT_CLASS(CStyle, Vantor::Object, "Sampler::VoiceFxView::Private::CStyle")
   public:
    explicit CStyle(Vantor::GLX::Style& style);

    /// "Power" of "header": both power buttons.
    Vantor::Reference<Vantor::GLX::Style> power;
    /// "Slots" and its "Item": the slot list's container and each slot button.
    Vantor::Reference<Vantor::GLX::Style> slots;
    Vantor::Reference<Vantor::GLX::Style> slotItem;
    /// "Send" and its "Label": each strip and its label.
    Vantor::Reference<Vantor::GLX::Style> send;
    Vantor::Reference<Vantor::GLX::Style> sendLabel;
    /// "SideBar" and its "Property": the property container and each property button.
    Vantor::Reference<Vantor::GLX::Style> sideBar;
    Vantor::Reference<Vantor::GLX::Style> property;
    /// "Control": the effect controls and the send levels.
    Vantor::Reference<Vantor::GLX::Style> control;
    /// "Footer" with "Enable" and "Pulldown": the effect footer and the
    /// strips' bottoms, their power buttons and their popups.
    Vantor::Reference<Vantor::GLX::Style> footer;
    Vantor::Reference<Vantor::GLX::Style> enable;
    Vantor::Reference<Vantor::GLX::Style> pulldown;
  };

  /// A new T of the heap, held.
  template <class T, class... Args>
  static Vantor::Reference<T> Make(Args&&... args) {
    return Vantor::Reference<T>(new (Vantor::Heap{}) T(std::forward<Args>(args)...));
  }

  /// Runs edit on every selected group, in selection order.
  template <class Edit>
  static void ForEachGroup(Plexa::AbstractSelection& selection, Edit edit) {
    for (const Vantor::Reference<Vantor::Object>& object : selection.GetSelection())
      if (object->IsA<Group>()) edit(static_cast<Group&>(*object));
  }

  /// A change counter and the value last seen of it. The counter's owner is
  /// held, so a group that goes away leaves nothing dangling.
  class Watch {
   public:
    /// Watches a counter of its own that never moves.
    Watch() noexcept : mState(&mIdle) {}
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    /// Watches state (of owner), its current value one ahead of the last seen.
    void Arm(const Vantor::Object& owner, const Vantor::State& state) noexcept {
      mOwner = &owner;
      mState = &state;
      mLast = state.GetChangeCount() - 1;
    }
    /// Whether the counter moved since the last call; notes its value.
    bool Moved() noexcept {
      const unsigned int now = mState->GetChangeCount();
      if (now == mLast) return false;
      mLast = now;
      return true;
    }

   private:
    class Idle final : public Vantor::State {};

    Idle mIdle;
    Vantor::Reference<const Vantor::Object> mOwner;
    const Vantor::State* mState;
    unsigned int mLast = 0;
  };
};

}  // namespace Sampler
