#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/library/Layer.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/render/ParseFunction.h"

#include <string>

namespace Vantor::GLX::Testing {

/// The layer a layer string stands for, made as a style's list makes it.
inline Reference<const Detail::Layer> MakeLayer(const std::string& text, const Style& style) {
  Detail::PropertyTable table;
  const CStringView name =
      Detail::ParseFunction(CStringView(text.data(), static_cast<unsigned int>(text.size())), table);
  return Reference<const Detail::Layer>(Detail::Layer::Create(Key32(name), style, table));
}

}  // namespace Vantor::GLX::Testing
