/*
 * Turns a style into the flat record that layout and drawing read, and derives changed copies of
 * such records. Compiling runs the setters for the style's values, then works out the renderer
 * bits that depend on several of them. The combining forms edit a fresh copy, so the base stays as
 * it was. Renderer creation and merging dispatch through tables of 256 routines indexed by bits of
 * the record.
 */
#include "framework/gui/library/CStyleImpl.h"

#include "framework/core/NullInstance.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/UniformTable.h"
#include "framework/gui/render/ParseFunction.h"
#include "framework/gui/tree/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vantor::GLX::Detail {

namespace {

Core::Renderer& NoRenderer(const CStyleImpl&, GLX::Object&) {
  return *Vantor::Detail::NullInstance<Core::Renderer>::instance;
}

void NoMerge(CStyleImpl&, const CStyle&) {}

// Every entry is filled, so an 8-bit index finds a callable routine before other tables are
// installed.
constexpr UniformTable<CStyleImpl::CreateRendererFn, 256> kNoRenderers(&NoRenderer);
constexpr UniformTable<CStyleImpl::ModifyByFn, 256> kNoMerges(&NoMerge);

constexpr float kSmallestScale = 0.0001f;

/// Bit for bit, as the bounds modifier compares sizes with their defaults.
bool SameBits(const Size& a, const Size& b) noexcept { return std::memcmp(&a, &b, sizeof(Size)) == 0; }

void SetBit(unsigned short& bits, unsigned short bit, bool on) noexcept {
  bits = static_cast<unsigned short>(on ? bits | bit : bits & ~bit);
}

void SetBit(unsigned char& bits, unsigned char bit, bool on) noexcept {
  bits = static_cast<unsigned char>(on ? bits | bit : bits & ~bit);
}

}  // namespace

const CStyleImpl::CreateRendererFn* CStyleImpl::st_createrendererfns = kNoRenderers.entries;
const CStyleImpl::ModifyByFn* CStyleImpl::st_modifybyfns = kNoMerges.entries;
const Style* CStyleImpl::st_current_style = nullptr;
bool CStyleImpl::st_layer_state = false;

CStyle::CStyle() noexcept : mSharedRenderer(Vantor::Detail::NullInstance<Core::Renderer>::instance) {}

CStyle::~CStyle() {
  for (Layers* list : {&mForeground, &mBackground})
    while (!list->Empty()) list->Pop();
}

CStyle& CStyle::Create(const Style& style) {
  CStyleImpl& compiled = *new (Heap{}) CStyleImpl();
  compiled.Compile(style);
  return compiled;
}

CStyle& CStyle::Create(const CStyle& base, const CStyle& modifier) {
  CStyleImpl& merged = CStyleImpl::CopyOf(base);
  // Only the low byte picks the routine: presence 0x122 gives entry 0x22, margin and opacity, and
  // the background bit plays no part in the choice.
  CStyleImpl::st_modifybyfns[modifier.GetBlock().present & 0xFFu](merged, modifier);
  return merged;
}

CStyle& CStyle::Create(const CStyle& base, float scale, float opacity, Render render) {
  CStyleImpl& modified = CStyleImpl::CopyOf(base);
  modified.SetScale(scale);
  modified.SetOpacity(opacity);
  // The given mode replaces base's, and base's render padding is dropped. The texture bit is not
  // worked out here; renderPending records that.
  Block& block = modified.Edit();
  block.present |= kPresentRender;
  block.render = render;
  block.renderPad = {};
  block.renderPending = 1;
  return modified;
}

CStyle& CStyle::Create(const CStyle& base, const Bounds& bounds) {
  CStyleImpl& bounded = CStyleImpl::CopyOf(base);
  Block& block = bounded.Edit();
  block.minimum = bounds.Get<0>();
  block.maximum = bounds.Get<1>();
  // A bound equal to its default clears its bit even when base had it set. UpdateBoundsFlag reads
  // these bits, so it must come after them.
  SetBit(block.present, kPresentMinimum, !SameBits(block.minimum, kSmall));
  SetBit(block.present, kPresentMaximum, !SameBits(block.maximum, kLarge));
  bounded.UpdateBoundsFlag();
  return bounded;
}

// The layers are shared by reference. The shared renderer is not carried over, since it holds base
// and not the copy; the slot starts at the null renderer.
CStyleImpl& CStyleImpl::CopyOf(const CStyle& base) {
  CStyleImpl& copy = *new (Heap{}) CStyleImpl();
  copy.mBlock = base.GetBlock();
  copy.mBackground = base.GetBackgroundLayers();
  copy.mForeground = base.GetForegroundLayers();
  return copy;
}

Core::Renderer& CStyleImpl::CreateRenderer(GLX::Object& object) const {
  // Bits 0 to 2 are worked out anew for each call: flags 0x18, opacity 0.5 and clipping in x give
  // 0x1B.
  unsigned int index = mBlock.rendererFlags & 0xF8u;
  // A NaN opacity fails the test and counts as invisible.
  if (mBlock.opacity > 0 || mBlock.opacity < 0) index |= kRendererVisible;
  const auto [clipX, clipY] = object.ClipEnabled();
  if (clipX) index |= kRendererClipX;
  if (clipY) index |= kRendererClipY;
  return st_createrendererfns[index & kCreateRendererFlags](*this, object);
}

void CStyleImpl::SetOpacity(float v) noexcept {
  // NaN fails this test and becomes 1; -0.2 becomes 0 and counts as translucent.
  const bool translucent = v < 1;
  mBlock.opacity = translucent ? std::max(v, 0.0f) : 1.0f;
  SetBit(mBlock.present, kPresentOpacity, translucent);
  mBlock.renderPending = 1;
}

void CStyleImpl::SetScale(float v) noexcept {
  // NaN differs from 1, hence its own test. A scale of 0 or -2 becomes 0.0001 and still counts as
  // magnified.
  const bool magnified = v != 1 && !std::isnan(v);
  mBlock.scale = magnified ? std::max(v, kSmallestScale) : 1.0f;
  SetBit(mBlock.present, kPresentScale, magnified);
  UpdateBoundsFlag();
  mBlock.renderPending = 1;
}

void CStyleImpl::UpdateBoundsFlag() noexcept {
  SetBit(mBlock.layoutFlags, kLayoutBounds, (mBlock.present & (kPresentMaximum | kPresentScale)) != 0);
}

// Callable only during Compile, as st_current_style is dereferenced for each named layer.
void CStyleImpl::SetLayers(unsigned int list, const Array<CString>& strings) {
  Layers& layers = EditLayers(list);
  layers.Clear();
  layers.Reserve(strings.GetSize());
  // One table for every string: the creators copy what they keep of it.
  PropertyTable properties;
  for (const CString& text : strings) {
    properties.Clear();
    const CStringView name = ParseFunction(text.GetView(), properties);
    if (name.Empty()) continue;
    const Layer& layer = Layer::Create(Key32(name), *st_current_style, properties);
    layers.Append(Reference<const Layer>(layer));
    if (layer.NeedsState()) st_layer_state = true;
  }
  // Set even when no string yielded a layer: the bits tell that the property was given, not that
  // the list has entries.
  mBlock.present |= list == 0 ? kPresentBackground : kPresentForeground;
  mBlock.rendererFlags |= list == 0 ? kRendererBackground : kRendererForeground;
}

void CStyleImpl::FinaliseRender() noexcept {
  mBlock.renderPending = 0;
  SetBit(mBlock.rendererFlags, kRendererTexture, RendersToTexture(mBlock.render, mBlock.present));
}

// Compilations must not nest: an inner one would leave st_current_style null for the outer one's
// remaining setters.
void CStyleImpl::Compile(const Style& style) {
  st_current_style = &style;
  st_layer_state = false;
  RunSetters(style);
  st_current_style = nullptr;
  SetBit(mBlock.rendererFlags, kRendererState, st_layer_state);
  // Left until every setter has run, because opacity, scale and render mode together decide the
  // texture bit and may arrive in any order.
  if (mBlock.renderPending) FinaliseRender();
}

// Both walks run the setters in ascending address order. A state style is
// asked for each address the setters know, so the values it takes from its
// parent count too.
void CStyleImpl::RunSetters(const Style& style) {
  const Setters& setters = library->GetSetters();
  if (style.IsState()) {
    // Only queried: the query hook is not const, but answering changes nothing.
    Style& asked = const_cast<Style&>(style);
    for (const Setters::Item& setter : setters) {
      // Null at each round, so an unanswered query is recognised and the field keeps its default.
      Vantor::Object* value = nullptr;
      asked.OnQueryObject(setter.key, value);
      if (value) setter.value(*this, *value);
    }
    return;
  }
  // A named local because SearchValue returns a pointer, either to the setter found or to this
  // one.
  const Setter fallback = &CStyleImplSetterFallback;
  for (const Data::Dynamic::Entries::Item& entry : style.GetEntries())
    (*setters.SearchValue(entry.key, &fallback))(*this, *entry.value);
}

void CStyleImplSetterFallback(CStyleImpl&, const Vantor::Object&) {}

}  // namespace Vantor::GLX::Detail
