/*
 * Puts a branch realign in front of the standard align function that the applied style selects.
 */
#include "instrument/ui/Content.h"

namespace Plexa::Detail {

void Content::OnSetLayout(Vantor::Object&, LayoutFn& accommodate, LayoutFn& align) {
  const Vantor::GLX::Detail::LayoutPair pair =
      Vantor::GLX::Detail::GetStandardLayout(static_cast<unsigned char>(ApplyStyle()));
  accommodate = pair.accommodate;
  // Kept per object because Align is static and reaches it through node.
  mStandardAlign = pair.align;
  align = &Content::Align;
}

void Content::Align(Vantor::GLX::Core::Object& node, Vantor::Object& layoutData) {
  auto& content = static_cast<Content&>(node);
  Vantor::GLX::Core::RealignBranch(content);
  content.mStandardAlign(node, layoutData);
}

}  // namespace Plexa::Detail
