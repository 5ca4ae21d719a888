#pragma once

#include "framework/gui/library/LayoutData.h"
#include "framework/gui/library/Object.h"

#include <algorithm>

namespace Vantor::GLX::Testing {

/// A styled view whose measure finds a fixed natural content size and takes
/// it as its size within the bounds of its merged style, as the standard
/// measure does with a view's content.
class NaturalObject final : public Object {
 public:
  explicit NaturalObject(Size natural) noexcept : mNatural(natural) {}

  void OnSetLayout(Vantor::Object& layoutData, LayoutFn& accommodate, LayoutFn& align) override {
    Object::OnSetLayout(layoutData, accommodate, align);
    accommodate = &Measure;
  }

 private:
  static void Measure(Core::Object& node, Vantor::Object& layoutData) {
    auto& data = static_cast<Detail::LayoutData&>(layoutData);
    const Size natural = static_cast<NaturalObject&>(node).mNatural;
    const Detail::CStyle::Block& style = data.cstyle->GetBlock();
    data.measured_size = natural;
    node.SetSize({std::clamp(natural.width, style.minimum.width, std::max(style.minimum.width, style.maximum.width)),
                  std::clamp(natural.height, style.minimum.height,
                             std::max(style.minimum.height, style.maximum.height))});
  }

  Size mNatural;
};

}  // namespace Vantor::GLX::Testing
