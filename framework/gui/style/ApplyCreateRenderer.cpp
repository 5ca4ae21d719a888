#include "framework/core/TBinder.h"
#include "framework/gui/library/CStyleImpl.h"
#include "framework/gui/style/CachedRenderer.h"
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
//   indices                     renderer                               one per
//   --------------------------  -------------------------------------  -------
//   odd 129-255                 cached, of bits 4 and 5                object
//   64-127, even 192-254        stateful, of the low six bits          object
//   0-63, even 128-190          standard, of the low six bits          style
//
// A per-object renderer is reused while it is the object's renderer, of its
// kind and variant, made from this style; the standard one while it is in
// the style's shared slot, of its variant. Without visible, render to
// texture makes no difference; a cached renderer ignores the clip flags,
// the background colour (it clears its bitmap with it) and the stateful bit.

namespace Vantor::GLX::Detail {

template <bool... kFlags>
Core::Renderer& CStyleImpl::ApplyCreateRenderer(const CStyleImpl& style, GLX::Object& object) {
  constexpr unsigned int kIndex = Vantor::Detail::FlagIndex<kFlags...>();
  constexpr unsigned int kVariant = kIndex % StandardRenderer::kVariantCount;
  constexpr bool kCached = (kIndex & kRendererTexture) != 0 && (kIndex & kRendererVisible) != 0;
  if constexpr (kCached)
    return CachedRenderer::Share<(kIndex & kRendererBackground) != 0, (kIndex & kRendererForeground) != 0>(style,
                                                                                                         object);
  else if constexpr ((kIndex & kRendererState) != 0)
    return RendererWithState::Share<kVariant>(style, object);
  else
    return StandardRenderer::Share<kVariant>(style);
}

const CStyleImpl::CreateRendererFn* const kCreateRendererTable =
    Vantor::Detail::TBinder<CStyleImpl::ApplyCreateRendererBinder, CStyleImpl::kCreateRendererFlagCount>::kFunctions;

}  // namespace Vantor::GLX::Detail
