/*
 * Cross-fades an object by running two complete cached renderers over the same node, one per end
 * of the morph. Share settles the layer lists and the constructor the draw routine, both from the
 * morph's presence bits, so a draw reads just t and the colour anew. Measure, align and draw calls
 * reach both ends, left end first.
 */
#include "framework/gui/style/CachedMorphRenderer.h"

#include "framework/core/TBinder.h"
#include "framework/gui/style/CachedRenderer.h"
#include "framework/gui/style/DrawObject.h"

namespace Vantor::GLX::Detail {

static_assert(CachedMorphRenderer::kKind == Key32("CachedMorphRenderer"));
static_assert(CachedMorphRenderer::kFromKey == Key32("from"));
static_assert(CachedMorphRenderer::kToKey == Key32("to"));

namespace {

/// The four creators, by background (bit 0) and foreground (bit 1).
const CachedMorphRenderer::CreateFn* const kCreators =
    Vantor::Detail::TBinder<CachedMorphRenderer::CreateCachedRendererBinder,
                            CachedMorphRenderer::kCreateCachedRendererFlagCount>::kFunctions;

/// Puts the caller's opacity back, also when an end throws.
class KeptOpacity {
 public:
  explicit KeptOpacity(Core::Matrix& matrix) noexcept : mMatrix(matrix), mOpacity(matrix.opacity) {}
  ~KeptOpacity() { mMatrix.opacity = mOpacity; }
  KeptOpacity(const KeptOpacity&) = delete;
  KeptOpacity& operator=(const KeptOpacity&) = delete;

 private:
  Core::Matrix& mMatrix;
  float mOpacity;
};

}  // namespace

template <bool kBackground, bool kForeground>
Core::Renderer& CachedMorphRenderer::CreateCachedRenderer(const CStyleImpl& style, GLX::Object& object, Key32 key) {
  return *new (Heap{}) CachedRenderer::Variant<kBackground, kForeground>(style, object, key);
}

Core::Renderer& CachedMorphRenderer::Share(const CStyleTransitionImpl& morph, GLX::Object& object) {
  Core::Renderer& current = object.GetRenderer();
  // The current renderer's mMorph keeps its morph alive, so an equal address means the same morph
  // and not a new one built where a freed one lay.
  if (current.IsA<CachedMorphRenderer>() && static_cast<CachedMorphRenderer&>(current).mMorph.Get() == &morph)
    return current;
  // Both ends get the same variant: 0x300 gives 3, background and foreground, and 0x200 gives 2,
  // foreground alone.
  const unsigned int lists = (morph.GetBlock().present >> 8) & 3u;
  // Held at once: the second end may throw.
  const Reference<Core::Renderer> from(kCreators[lists](morph.GetFrom(), object, kFromKey));
  const Reference<Core::Renderer> to(kCreators[lists](morph.GetTo(), object, kToKey));
  return *new (Heap{}) CachedMorphRenderer(morph, *from, *to);
}

CachedMorphRenderer::CachedMorphRenderer(const CStyleTransitionImpl& morph, Core::Renderer& from,
                                         Core::Renderer& to) noexcept
    : mMorph(morph),
      mFrom(from),
      mTo(to),
      mDraw((morph.GetBlock().present & CStyle::kPresentColour) != 0 ? &CachedMorphRenderer::DrawFilled
                                                                     : &CachedMorphRenderer::DrawEnds) {}

Core::BackgroundColour CachedMorphRenderer::GetBackgroundColour() const {
  const CStyle::Block& block = mMorph->GetBlock();
  return {block.hasColour != 0, block.colour};
}

void CachedMorphRenderer::OnAccommodate(Core::Object& node, Vantor::Object& layoutData) {
  mFrom->OnAccommodate(node, layoutData);
  mTo->OnAccommodate(node, layoutData);
}

// Each end's align pass also makes its next draw check its bitmap's size, so an end left out would
// keep drawing at the old size.
void CachedMorphRenderer::OnAlign(Core::Object& node, Vantor::Object& layoutData) {
  mFrom->OnAlign(node, layoutData);
  mTo->OnAlign(node, layoutData);
}

void CachedMorphRenderer::DrawEnds(Core::Matrix& matrix, Core::Object& node, bool changed) {
  const KeptOpacity kept(matrix);
  const float t = mMorph->GetT();
  // With both styles' own opacity at 1, t = 0.25 weighs the left bitmap by 0.75 and the entered
  // one, drawn over it, by 0.25.
  matrix.opacity = 1 - t;
  mFrom->OnDraw(matrix, node, changed);
  matrix.opacity = t;
  mTo->OnDraw(matrix, node, changed);
}

void CachedMorphRenderer::DrawFilled(Core::Matrix& matrix, Core::Object& node, bool changed) {
  {
    // The scope closes before the ends draw: a cached end adds the node's position to the matrix
    // itself, so a matrix still inside the node would shift it twice.
    const KeptTransform kept(matrix);
    EnterNode(matrix, node);
    FillBackground(matrix, node.GetSize(), mMorph->GetBlock().colour);
  }
  DrawEnds(matrix, node, changed);
}

}  // namespace Vantor::GLX::Detail
