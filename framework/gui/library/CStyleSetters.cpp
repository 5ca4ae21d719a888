#include "framework/core/ObjectOf.h"
#include "framework/core/TypeIndex.h"
#include "framework/gui/library/CStyleImpl.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/render/ValueParsers.h"

#include <cmath>

// The compiled-style setters, one per property and accepted value type. The
// style-sheet reader stores numbers as float arrays, words as keys, quoted
// values as strings and lists of quoted values as string arrays; code stores
// the typed values.
//
//   property      value types                  effect besides the value
//   ------------  ---------------------------  -------------------------------------
//   z-index       int, float array             presence 0
//   margin        Margin, float array, string  presence 1
//   padding       Margin, float array, string  presence 2, layout bit 6
//   size          Size, float array, string    presence 3
//   max           Size, float array, string    presence 4, layout bit 7
//   scale         float, float array           presence 6 while not 1; layout bit 7 follows
//   opacity       float, float array           presence 5 while below 1
//   transition    float, float array
//   bg-colour     Colour, float array          presence 10, renderer bit 3
//   render        key                          presence 7
//   render-pad    Margin, float array
//   bg, fg        string array                 presence 8 or 9, renderer bit 4 or 5
//
// Opacity, scale, render and render-pad are render settings: each marks the
// render enable for working out when compilation ends. A float array read as
// one number uses its first element; an empty one sets nothing.

namespace Vantor::GLX::Detail {

namespace {

using Block = CStyle::Block;
using Floats = Array<float>;

/// The value when it is boxed as T, otherwise null.
template <class T>
const T* As(const Vantor::Object& value) noexcept {
  return value.IsA<ObjectOf<T>>() ? &static_cast<const ObjectOf<T>&>(value).GetValue() : nullptr;
}

/// The low 8 bits of v truncated to an integer. Floats of 2^31 and more are
/// multiples of 256, so their low bits are 0; NaN and infinities give 0 too.
unsigned char LowByte(float v) noexcept {
  if (!(std::fabs(v) < 2147483648.0f)) return 0;
  return static_cast<unsigned char>(static_cast<unsigned int>(static_cast<int>(v)));
}

/// 1 element a: (a, a, a, a); 2: (a, b, a, b); 4 as given; else all 0.
Margin MarginOf(const Floats& v) noexcept {
  switch (v.GetSize()) {
    case 1:
      return {v[0], v[0], v[0], v[0]};
    case 2:
      return {v[0], v[1], v[0], v[1]};
    case 4:
      return {v[0], v[1], v[2], v[3]};
    default:
      return {};
  }
}

/// (first, last): one number gives a square; none gives (0, 0).
Size SizeOf(const Floats& v) noexcept {
  if (v.Empty()) return {0, 0};
  return {v[0], v[v.GetSize() - 1]};
}

/// Grey, grey and alpha, RGB or RGBA of numbers 0 to 255; else opaque black.
Colour ColourOf(const Floats& v) noexcept {
  const auto c = [&v](unsigned int i) { return static_cast<float>(LowByte(v[i])) / 255.0f; };
  switch (v.GetSize()) {
    case 1:
      return {c(0), c(0), c(0), 1};
    case 2:
      return {c(0), c(0), c(0), c(1)};
    case 3:
      return {c(0), c(1), c(2), 1};
    case 4:
      return {c(0), c(1), c(2), c(3)};
    default:
      return kBlack;
  }
}

float Scale() noexcept { return CStyleImpl::st_current_style->GetScale(); }

/// A margin or a size read from the text at the scale of the style being
/// compiled, from (0, 0, 0, 0) or (0, 0).
Margin ReadText(CStringView text, const Margin*) {
  Margin margin{};
  ParseMargin(Scale(), text, margin);
  return margin;
}

Size ReadText(CStringView text, const Size*) { return ParseSize(Scale(), text, Size{0, 0}); }

Margin ReadNumbers(const Floats& numbers, const Margin*) { return MarginOf(numbers); }

Size ReadNumbers(const Floats& numbers, const Size*) { return SizeOf(numbers); }

/// A Margin or Size property: the value, its presence bit and layout bits,
/// and whether it is a render setting.
template <class T, T Block::*kField, unsigned short kPresence, unsigned char kLayout, bool kRenderSetting = false>
struct FieldProperty {
  static void Store(CStyleImpl& style, const T& field) noexcept {
    Block& block = style.Edit();
    block.*kField = field;
    block.present |= kPresence;
    block.layoutFlags |= kLayout;
    if constexpr (kRenderSetting) block.renderPending = 1;
  }
  static void FromValue(CStyleImpl& style, const Vantor::Object& value) {
    if (const T* field = As<T>(value)) Store(style, *field);
  }
  static void FromFloats(CStyleImpl& style, const Vantor::Object& value) {
    if (const Floats* numbers = As<Floats>(value)) Store(style, ReadNumbers(*numbers, static_cast<const T*>(nullptr)));
  }
  static void FromText(CStyleImpl& style, const Vantor::Object& value) {
    if (const CString* text = As<CString>(value))
      Store(style, ReadText(text->GetView(), static_cast<const T*>(nullptr)));
  }
};

/// A property read as one number: kSet applies it.
template <void (*kSet)(CStyleImpl& style, float v)>
struct NumberProperty {
  static void FromFloat(CStyleImpl& style, const Vantor::Object& value) {
    if (const float* number = As<float>(value)) kSet(style, *number);
  }
  static void FromFloats(CStyleImpl& style, const Vantor::Object& value) {
    const Floats* numbers = As<Floats>(value);
    if (numbers && !numbers->Empty()) kSet(style, (*numbers)[0]);
  }
};

void SetOpacity(CStyleImpl& style, float v) { style.SetOpacity(v); }
void SetScale(CStyleImpl& style, float v) { style.SetScale(v); }
void SetTransition(CStyleImpl& style, float v) { style.Edit().transition = v; }

void StoreZIndex(CStyleImpl& style, unsigned char zIndex) noexcept {
  Block& block = style.Edit();
  block.zIndex = zIndex;
  block.present |= CStyle::kPresentZIndex;
}

void ZIndexFromInt(CStyleImpl& style, const Vantor::Object& value) {
  if (const int* number = As<int>(value)) StoreZIndex(style, static_cast<unsigned char>(*number));
}

void ZIndexFromFloats(CStyleImpl& style, const Vantor::Object& value) {
  const Floats* numbers = As<Floats>(value);
  if (numbers && !numbers->Empty()) StoreZIndex(style, LowByte((*numbers)[0]));
}

void StoreColour(CStyleImpl& style, const Colour& colour) noexcept {
  Block& block = style.Edit();
  block.colour = colour;
  block.hasColour = 1;
  block.present |= CStyle::kPresentColour;
  block.rendererFlags |= CStyle::kRendererColour;
}

void ColourFromColour(CStyleImpl& style, const Vantor::Object& value) {
  if (const Colour* colour = As<Colour>(value)) StoreColour(style, *colour);
}

void ColourFromFloats(CStyleImpl& style, const Vantor::Object& value) {
  if (const Floats* numbers = As<Floats>(value)) StoreColour(style, ColourOf(*numbers));
}

/// The "render" words in the order of CStyle::Render; any other is auto.
constexpr Key32 kRenderWords[8] = {"auto", "true", "x1", "x2", "x4", "x8", "x16", "false"};

void RenderFromKey(CStyleImpl& style, const Vantor::Object& value) {
  const Key32* word = As<Key32>(value);
  if (!word) return;
  Block& block = style.Edit();
  block.render = CStyle::kRenderAuto;
  for (unsigned char mode = 0; mode < 8; ++mode)
    if (kRenderWords[mode] == *word) block.render = static_cast<CStyle::Render>(mode);
  block.present |= CStyle::kPresentRender;
  block.renderPending = 1;
}

template <unsigned int kList>
void LayersFromTexts(CStyleImpl& style, const Vantor::Object& value) {
  if (const Array<CString>* strings = As<Array<CString>>(value)) style.SetLayers(kList, *strings);
}

using MarginSetters = FieldProperty<Margin, &Block::margin, CStyle::kPresentMargin, 0>;
using PaddingSetters = FieldProperty<Margin, &Block::padding, CStyle::kPresentPadding, CStyle::kLayoutPadding>;
using RenderPadSetters = FieldProperty<Margin, &Block::renderPad, 0, 0, true>;
using MinimumSetters = FieldProperty<Size, &Block::minimum, CStyle::kPresentMinimum, 0>;
using MaximumSetters = FieldProperty<Size, &Block::maximum, CStyle::kPresentMaximum, CStyle::kLayoutBounds>;
using ScaleSetters = NumberProperty<&SetScale>;
using OpacitySetters = NumberProperty<&SetOpacity>;
using TransitionSetters = NumberProperty<&SetTransition>;

struct SetterEntry {
  unsigned int (*typeIndex)() noexcept;
  Key32 key;
  CStyleImpl::Setter setter;
};

template <class T>
constexpr auto kType = &Vantor::Detail::TypeIndexOf<ObjectOf<T>>;

constexpr SetterEntry kSetters[] = {
    {kType<int>, "z-index", &ZIndexFromInt},
    {kType<Floats>, "z-index", &ZIndexFromFloats},
    {kType<Margin>, "margin", &MarginSetters::FromValue},
    {kType<Floats>, "margin", &MarginSetters::FromFloats},
    {kType<CString>, "margin", &MarginSetters::FromText},
    {kType<Margin>, "padding", &PaddingSetters::FromValue},
    {kType<Floats>, "padding", &PaddingSetters::FromFloats},
    {kType<CString>, "padding", &PaddingSetters::FromText},
    {kType<Size>, "size", &MinimumSetters::FromValue},
    {kType<Floats>, "size", &MinimumSetters::FromFloats},
    {kType<CString>, "size", &MinimumSetters::FromText},
    {kType<Size>, "max", &MaximumSetters::FromValue},
    {kType<Floats>, "max", &MaximumSetters::FromFloats},
    {kType<CString>, "max", &MaximumSetters::FromText},
    {kType<float>, "scale", &ScaleSetters::FromFloat},
    {kType<Floats>, "scale", &ScaleSetters::FromFloats},
    {kType<float>, "opacity", &OpacitySetters::FromFloat},
    {kType<Floats>, "opacity", &OpacitySetters::FromFloats},
    {kType<float>, "transition", &TransitionSetters::FromFloat},
    {kType<Floats>, "transition", &TransitionSetters::FromFloats},
    {kType<Colour>, "bg-colour", &ColourFromColour},
    {kType<Floats>, "bg-colour", &ColourFromFloats},
    {kType<Key32>, "render", &RenderFromKey},
    {kType<Margin>, "render-pad", &RenderPadSetters::FromValue},
    {kType<Floats>, "render-pad", &RenderPadSetters::FromFloats},
    {kType<Array<CString>>, "bg", &LayersFromTexts<0>},
    {kType<Array<CString>>, "fg", &LayersFromTexts<1>},
};

static_assert(std::size(kSetters) == 27);

}  // namespace

void CStyleImpl::InitaliseSetters(Setters& setters) {
  for (const SetterEntry& entry : kSetters) setters.Retrieve(Address(entry.typeIndex(), entry.key)) = entry.setter;
}

}  // namespace Vantor::GLX::Detail
