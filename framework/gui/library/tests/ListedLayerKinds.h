#pragma once

#include "framework/gui/library/Layer.h"

#include <string>
#include <vector>

namespace Vantor::GLX::Testing {

/// The names of the layer kinds listed so far, in their order.
inline std::vector<std::string> ListedLayerKinds() {
  std::vector<std::string> names;
  for (const Detail::Layer::Class* kind = Detail::Layer::Class::GetFirst(); kind; kind = kind->GetNext())
    names.emplace_back(kind->GetName().GetData(), kind->GetName().GetSize());
  return names;
}

}  // namespace Vantor::GLX::Testing
