/*
 * Turns the "align" entries of a style's children into one row per widget kind and keeps the
 * result in the style itself. ControlStyle::Of returns the cached record or constructs one; the
 * constructor finds the four children and parses their orientations in a fixed order. Take hands
 * out a row later and only then reports an absent child.
 */
#include "instrument/ui/ControlStyle.h"

#include "framework/core/Address.h"
#include "framework/core/Array.h"
#include "framework/core/Dynamic.h"
#include "framework/gui/library/StyleMisses.h"
#include "framework/gui/render/LayerProperties.h"
#include "framework/gui/render/ValueParsers.h"
#include "framework/gui/widgets/Align.h"

namespace Plexa::Detail {

namespace {

using Vantor::GLX::Orientation;
using Vantor::GLX::Style;

struct Orientations {
  Orientation horizontal;
  Orientation vertical;
};

constexpr Vantor::Key32 kAlign{"align"};
/// The child style of each widget kind.
constexpr Vantor::Key32 kRowStyles[ControlStyle::kRows] = {"poti", "dragedit", "popup", "button"};
/// The knob's and the switch's place without "align".
constexpr Orientations kDefault{Vantor::GLX::kOrientationCenter, Vantor::GLX::kOrientationNear};
/// What an alignment word that is none of the nine gives.
constexpr Vantor::GLX::Alignment kDefaultAlignment = Vantor::GLX::kAlignTop;

// One word settles both axes: entry 0 of the table row is the horizontal orientation, entry 1 the
// vertical one.
Orientations FromAlignment(Vantor::Key32 word) {
  const Vantor::GLX::Alignment alignment =
      Vantor::GLX::Detail::ParseAlignment(word, kDefaultAlignment, Vantor::GLX::Detail::kAlignmentKeys);
  return {Vantor::GLX::Detail::kAlignmentToOrientation[alignment][0],
          Vantor::GLX::Detail::kAlignmentToOrientation[alignment][1]};
}

Orientation FromWord(Vantor::Key32 word) {
  return static_cast<Orientation>(
      Vantor::GLX::Detail::ParseEnum(word, Vantor::GLX::Detail::kOrientationKeys, Vantor::GLX::kOrientationFit));
}

/// The orientations style's "align" gives, or fallback without one.
Orientations Parse(Style& style, Orientations fallback) {
  using Words = Vantor::Data::Detail::Setter<Vantor::Array<Vantor::Key32>>;
  using Word = Vantor::Data::Detail::Setter<Vantor::Key32>;
  // The key can hold a single word or a list, and the two are stored under different types, so
  // each needs its own lookup. The single word wins if both are present.
  if (const auto* word = Word::Find(style, Word::AddressOf(kAlign))) return FromAlignment(word->GetValue());
  const auto* list = Words::Find(style, Words::AddressOf(kAlign));
  if (!list || list->GetValue().GetSize() == 0) return fallback;
  const Vantor::Array<Vantor::Key32>& words = list->GetValue();
  if (words.GetSize() == 1) return FromAlignment(words.GetFirst());
  // The list {near, far} gives near horizontally and far vertically. With three words the middle
  // one is ignored.
  return {FromWord(words.GetFirst()), FromWord(words.GetLast())};
}

}  // namespace

ControlStyle::ControlStyle(Style& style) : mStyle(&style) {
  for (unsigned int kind = 0; kind < kRows; ++kind)
    mRows[kind].style = &Vantor::GLX::Detail::OptionalChild(style, kRowStyles[kind]);
  // The popup and the drag field fall back to what the switch resolved to.
  constexpr unsigned int kOrder[kRows] = {0, 3, 2, 1};
  // Row 3 has to be filled before rows 2 and 1 read it as their fallback; in plain index order
  // they would copy orientations not yet written.
  for (unsigned int kind : kOrder) {
    const Orientations fallback =
        kind == 0 || kind == 3 ? kDefault : Orientations{mRows[3].horizontal, mRows[3].vertical};
    const Orientations parsed = Parse(*mRows[kind].style, fallback);
    mRows[kind].horizontal = parsed.horizontal;
    mRows[kind].vertical = parsed.vertical;
  }
}

const ControlStyle::Row& ControlStyle::Take(unsigned int kind) const {
  const Row& row = mRows[kind];
  // The miss is noted against the parent style under the child's key, and the row is returned all
  // the same, so callers need no failure path.
  if (Vantor::GLX::Detail::IsNullStyle(*row.style)) Vantor::GLX::Detail::NoteStyleMiss(*mStyle, kRowStyles[kind]);
  return row;
}

ControlStyle& ControlStyle::Of(Style& style) {
  using Cache = Vantor::Data::Detail::Setter<ControlStyle>;
  if (ControlStyle* cached = Cache::Get(style, Vantor::Key32())) return *cached;
  auto& made = *new (Vantor::Heap{}) ControlStyle(style);
  // Later calls for this style find the record here. It points back at the style without holding
  // it, so the two form no ownership cycle.
  Cache::Set(style, Vantor::Key32(), made);
  return made;
}

}  // namespace Plexa::Detail
