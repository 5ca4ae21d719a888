#pragma once

#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Style.h"

namespace ORV {

/// A property row's reading of its style: the sub-styles of its name and of
/// its value, the null style where the row style has none. Kept in the row
/// style itself (Vantor::GLX::Detail::StyleRecordOf), so every row of one
/// style shares one.
class CStyle final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(CStyle, Vantor::Object, "ORV::CStyle")
 public:
  explicit CStyle(Vantor::GLX::Style& style);
  ~CStyle() override;

  Vantor::Reference<Vantor::GLX::Style> key;
  Vantor::Reference<Vantor::GLX::Style> value;
};

}  // namespace ORV
