/*
 * Builds the compiled style that an object uses while it moves between two styles, and blends it
 * at each tick. The constructor copies the style left, merges in the style entered and replaces
 * each layer list that differs with one fading layer. Morph then stores the position which those
 * layers read, runs the routine picked by the merged presence bits and blends the colour itself.
 */
#include "framework/gui/library/CStyleTransitionImpl.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/MorphLayer.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/UniformTable.h"

#include <algorithm>

namespace Vantor::GLX::Detail {

namespace {

void NoMorph(CStyleImpl&, const CStyleImpl&, const CStyleImpl&, float, GLX::Object& object) { object.Redraw(); }

constexpr UniformTable<CStyleTransitionImpl::MorphFn, 256> kNoMorphs(&NoMorph);

const CStyleImpl& AsImpl(const CStyle& style) noexcept { return static_cast<const CStyleImpl&>(style); }

Margin Larger(const Margin& a, const Margin& b) noexcept {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

/// The raw layer strings a style holds (or answers from its parent) for list.
const Vantor::Object* RawLayers(const Style& style, unsigned int list) {
  Vantor::Object* found = nullptr;
  const Key32 key = list == 0 ? Key32("bg") : Key32("fg");
  const_cast<Style&>(style).OnQueryObject(Address::Of<ObjectOf<Array<CString>>>(key), found);
  return found;
}

Core::Renderer& OrdinaryRenderer(const CStyleTransitionImpl& morph, GLX::Object& object) {
  // Named with its class to bypass the override: a virtual call would come back here through
  // st_cachedrenderer without end.
  return morph.CStyleImpl::CreateRenderer(object);
}

}  // namespace

const CStyleTransitionImpl::MorphFn* CStyleTransitionImpl::st_morphfns = kNoMorphs.entries;
CStyleTransitionImpl::CachedRendererFn CStyleTransitionImpl::st_cachedrenderer = &OrdinaryRenderer;

CStyleTransitionImpl::CStyleTransitionImpl(const Style& fromStyle, const CStyle& from, const Style& toStyle,
                                           const CStyle& to)
    : mFrom(AsImpl(from)), mTo(AsImpl(to)) {
  mBlock = from.GetBlock();
  mBackground = from.GetBackgroundLayers();
  mForeground = from.GetForegroundLayers();
  Merge(to);
  // Must follow Merge, because CrossFade reads the renderer flags of both ends. The raw lists are
  // compared by address, so equal strings in two separate arrays still cross-fade; at the same
  // address, the layers copied from the style left stay.
  for (unsigned int list = 0; list < 2; ++list) CrossFade(list, RawLayers(fromStyle, list) != RawLayers(toStyle, list));
}

void CStyleTransitionImpl::Merge(const CStyle& to) {
  const Block& other = to.GetBlock();
  mBlock.present |= other.present;
  // The order of the render words decides: x2 (3) against x4 (4) gives x4, and false (7) beats
  // every other.
  mBlock.render = std::max(mBlock.render, other.render);
  mBlock.renderPad = Larger(mBlock.renderPad, other.renderPad);
  mBlock.hasColour |= other.hasColour;
  mBlock.layoutFlags |= other.layoutFlags;
  mBlock.rendererFlags |= other.rendererFlags;
}

void CStyleTransitionImpl::CrossFade(unsigned int list, bool differ) {
  if (!differ) return;
  const Layers& from = list == 0 ? mFrom->GetBackgroundLayers() : mFrom->GetForegroundLayers();
  const Layers& to = list == 0 ? mTo->GetBackgroundLayers() : mTo->GetForegroundLayers();
  Layers& layers = EditLayers(list);
  layers.Clear();
  // The layer gets the address of mT, so Morph moves the fade by writing that one float.
  layers.Append(Reference<const Layer>(new (Vantor::Heap{}) MorphLayer(from, to, &mT)));
  mBlock.rendererFlags |= kRendererState;
  // Off-screen caches only where the renderer can draw into textures.
  mCached = (mBlock.rendererFlags & kCreateRendererFlags & kRendererTexture) != 0 ? 1 : 0;
}

void CStyleTransitionImpl::Morph(float t, GLX::Object& object) {
  mT = t;
  // Margin from one end (bit 1) and opacity from the other (bit 5) pick entry 2 + 32 = 34; bits 8
  // and up have no say.
  st_morphfns[mBlock.present & 0xFFu](*this, *mFrom, *mTo, t, object);
  const Colour& a = mFrom->GetBlock().colour;
  const Colour& b = mTo->GetBlock().colour;
  const float s = 1 - t;
  mBlock.colour = {a.red * s + b.red * t, a.green * s + b.green * t, a.blue * s + b.blue * t,
                   a.alpha * s + b.alpha * t};
}

Core::Renderer& CStyleTransitionImpl::CreateRenderer(GLX::Object& object) const {
  if (mCached == 0) return CStyleImpl::CreateRenderer(object);
  return st_cachedrenderer(*this, object);
}

}  // namespace Vantor::GLX::Detail
