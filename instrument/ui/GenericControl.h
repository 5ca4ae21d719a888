#pragma once

#include "framework/core/Reference.h"
#include "framework/core/Array.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Style.h"
#include "instrument/ui/ControlStyle.h"

namespace Sampler::Detail {

/// A captioned widget laid out like a parameter control: the caption is
/// the control's text, drawn by its style as a control's label is, and the
/// inner widget floats where a control of the same style places its enum
/// popup. Main thread.
template <class Widget>
class GenericControl : public Vantor::GLX::Object {
 public:
  /// The row of a control's style that places the inner widget.
  static constexpr unsigned int kPopupRow = 2;

  explicit GenericControl(const Vantor::WString& caption) : mWidget(new (Vantor::Heap{}) Widget()) {
    Vantor::GLX::SetText(*this, caption, Vantor::Key32());
    mWidget->SetAlignment(Vantor::GLX::kPositioningFloat, Vantor::GLX::kOrientationCenter,
                          Vantor::GLX::kOrientationCenter);
    mWidget->SetParent(*this);
  }

  Widget& GetWidget() const noexcept { return *mWidget; }

  void OnSetStyle(const Vantor::GLX::Style& style) override {
    Vantor::GLX::Object::OnSetStyle(style);
    const Plexa::Detail::ControlStyle::Row& row =
        Plexa::Detail::ControlStyle::Of(const_cast<Vantor::GLX::Style&>(style)).GetRow(kPopupRow);
    mWidget->SetAlignment(Vantor::GLX::kPositioningFloat, row.horizontal, row.vertical);
    mWidget->SetStyle(*row.style);
  }

 private:
  Vantor::Reference<Widget> mWidget;
};

}  // namespace Sampler::Detail
