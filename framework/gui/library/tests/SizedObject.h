#pragma once

#include "framework/gui/library/Object.h"

namespace Vantor::GLX::Testing {

/// A view whose measure pass gives it a fixed natural size, as a styled view
/// is measured from its content: the size is known once its passes ran.
class SizedObject final : public Object {
 public:
  explicit SizedObject(Size natural) noexcept : mNatural(natural) {}

  void OnSetLayout(Vantor::Object&, LayoutFn& accommodate, LayoutFn&) override { accommodate = &Measure; }

 private:
  static void Measure(Core::Object& node, Vantor::Object&) { node.SetSize(static_cast<SizedObject&>(node).mNatural); }

  Size mNatural;
};

}  // namespace Vantor::GLX::Testing
