#pragma once

#include "framework/gui/library/Object.h"

namespace Plexa::Detail {

/// A container whose every align realigns its whole branch first, so
/// children that build geometry from their size rebuild it each time.
class Content : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(Content, Vantor::GLX::Object, "Plexa::Detail::Content")
 public:
  void OnSetLayout(Vantor::Object& layoutData, LayoutFn& accommodate, LayoutFn& align) override;

 private:
  static void Align(Vantor::GLX::Core::Object& node, Vantor::Object& layoutData);

  LayoutFn mStandardAlign = nullptr;
};

}  // namespace Plexa::Detail
