#include "framework/core/TBinder.h"
#include "framework/gui/library/CStyleImpl.h"
#include "framework/gui/style/RendererWithState.h"
#include "framework/gui/style/StandardRenderer.h"
#include "framework/gui/style/StyleTables.h"

// The renderer family: one routine per renderer index.
//
//   bit  flag                from
//   ---  ------------------  ----------------------------------
//   0    visible             the compiled opacity is not 0
//   1    clip x              the object's clip flags
//   2    clip y
//   3    background colour   the compiled style's renderer bits
//   4    background layers
//   5    foreground layers
//   6    stateful layers
//   7    render to texture
//
//   indices                     renderer of the low six bits
//   --------------------------  -----------------------------------------------
//   0-63, even 128-190          standard, shared by the objects of the style
//   64-127, even 192-254        stateful, one per object, reused while the
//                               object's renderer is it for this style
//   odd 129-255                 standard, as long as there is no off-screen
//                               renderer to give
//
// Without visible, render to texture makes no difference.

namespace Vantor::GLX::Detail {

template <bool... kFlags>
Core::Renderer& CStyleImpl::ApplyCreateRenderer(const CStyleImpl& style, GLX::Object& object) {
  constexpr unsigned int kIndex = Vantor::Detail::FlagIndex<kFlags...>();
  constexpr unsigned int kVariant = kIndex % StandardRenderer::kVariantCount;
  constexpr bool kCached = (kIndex & kRendererTexture) != 0 && (kIndex & kRendererVisible) != 0;
  if constexpr ((kIndex & kRendererState) != 0 && !kCached)
    return RendererWithState::Share<kVariant>(style, object);
  else
    return StandardRenderer::Share<kVariant>(style);
}

const CStyleImpl::CreateRendererFn* const kCreateRendererTable =
    Vantor::Detail::TBinder<CStyleImpl::ApplyCreateRendererBinder, CStyleImpl::kCreateRendererFlagCount>::kFunctions;

}  // namespace Vantor::GLX::Detail
