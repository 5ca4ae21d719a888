#pragma once

#include "framework/gui/library/Object.h"

namespace Vantor::GLX {

/// The base of the view bars (scroll bars, paginators, zoom bars, ranges): a
/// bar shows which part of a longer range is visible. Every bar reports this
/// class's record, so a view port knows any bar as the source of an edit.
/// The null bar (a view port's bar slot when it has none) shows nothing and
/// is never placed in a tree.
class AbstractViewBar : public Object {
  VANTOR_OBJECT_CLASS(AbstractViewBar, Object, "GLX::AbstractViewBar")
 public:
  /// Shows length units from offset of a range total long; the base shows nothing.
  virtual void SetRange(float total, float offset, float length);
};

}  // namespace Vantor::GLX
