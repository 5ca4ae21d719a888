#include "framework/core/TBinder.h"
#include "framework/gui/library/CStyleImpl.h"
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
// The indices without bits 6 and 7 give the standard renderer of their
// variant, shared by the objects of one compiled style; the others give
// the standard renderer of their low six bits too, as long as there is no
// stateful or off-screen renderer to give.

namespace Vantor::GLX::Detail {

template <bool... kFlags>
Core::Renderer& CStyleImpl::ApplyCreateRenderer(const CStyleImpl& style, GLX::Object&) {
  constexpr unsigned int kVariant = Vantor::Detail::FlagIndex<kFlags...>() % StandardRenderer::kVariantCount;
  return StandardRenderer::Share<kVariant>(style);
}

const CStyleImpl::CreateRendererFn* const kCreateRendererTable =
    Vantor::Detail::TBinder<CStyleImpl::ApplyCreateRendererBinder, CStyleImpl::kCreateRendererFlagCount>::kFunctions;

}  // namespace Vantor::GLX::Detail
