#pragma once

#include "framework/core/List.h"
#include "framework/gui/library/LayoutData.h"
#include "framework/gui/tree/Object.h"

namespace Vantor::GLX {

/// The GUI toolkit's object: the tree node every widget is. It owns its
/// layout data and answers the hit test from its two mouse-mode bits. A new
/// object asks for its layout in the first refresh after it is attached.
class Object : public Core::Object {
  VANTOR_OBJECT_CLASS(Object, Core::Object, "GLX::Object")
 public:
  /// The hit-test answer of each mouse mode: 0 passes to the children, 1
  /// takes the pointer (children may override), 2 is transparent, 3 takes it
  /// alone.
  static constexpr Core::Return st_mouseover[4] = {Core::kReturnChildren, Core::kReturnTake, Core::kReturnTransparent,
                                                   Core::kReturnTakeAlone};

  /// A living object's entry in the toolkit's object list, which the
  /// library's leak report reads.
  class Token final : public Item<Token, ListPolicy<false, true>, false> {
   public:
    explicit Token(Object& object) noexcept : mObject(object) {}
    Object& GetOwner() const noexcept { return mObject; }

   private:
    Object& mObject;
  };
  using TokenList = List<Token, ListPolicy<false, true>>;

  Object();
  ~Object() override;

  /// Every living object, the oldest at index 0.
  static TokenList st_tokens;

  /// Mouse-mode bits 0 and 1.
  void EnableMouse(bool first, bool second) noexcept;
  /// Mouse-mode bit 0 in bit 0, bit 1 in bit 8.
  unsigned short MouseEnabled() const noexcept {
    return static_cast<unsigned short>((mMouseMode & 1u) | ((mMouseMode & 2u) << 7));
  }

  Detail::LayoutData& GetLayoutData() noexcept { return mLayoutData; }
  const Detail::LayoutData& GetLayoutData() const noexcept { return mLayoutData; }

  /// Installs no layout functions yet: the styles choose them.
  void OnSetLayout(Vantor::Object& layoutData, LayoutFn& accommodate, LayoutFn& align) override;
  /// The answer of the mouse mode, whatever the reason and buttons.
  Core::Return OnMouseOver(Core::MouseOver reason, unsigned char buttons) override;

 private:
  unsigned char mMouseMode = 1;
  Detail::LayoutData mLayoutData;
  Token mToken{*this};
};

}  // namespace Vantor::GLX
