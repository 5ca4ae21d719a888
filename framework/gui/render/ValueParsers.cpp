#include "framework/gui/render/ValueParsers.h"

#include "framework/core/Conversions.h"
#include "framework/core/StringHelpers.h"

#include <cmath>

namespace Vantor::GLX::Detail {

namespace {

using Pieces = Array<CStringView>;

bool Is(CStringView text, CStringView word) noexcept {
  return text.GetSize() == word.GetSize() && StartsWith(text, word);
}

/// A piece as it stands.
float Plain(float, CStringView piece) noexcept { return ToFloat(piece); }

/// A piece that begins with "@" follows the interface scale, in whole units.
float Scaled(float scale, CStringView piece) noexcept {
  const float value = ToFloat(piece);
  return !piece.Empty() && piece[0] == '@' ? std::round(value * scale) : value;
}

template <class Read>
void ReadMargin(float scale, CStringView text, Margin& margin, Read read) {
  const Pieces pieces = Explode(text, ',');
  switch (pieces.GetSize()) {
    case 1: {
      const float all = read(scale, pieces[0]);
      margin = {all, all, all, all};
      return;
    }
    case 2: {
      const float horizontal = read(scale, pieces[0]);
      const float vertical = read(scale, pieces[1]);
      margin = {horizontal, vertical, horizontal, vertical};
      return;
    }
    case 4:
      margin = {read(scale, pieces[0]), read(scale, pieces[1]), read(scale, pieces[2]), read(scale, pieces[3])};
      return;
    default:
      return;
  }
}

/// One piece for both values or two for each; false for any other count.
template <class Read>
bool ReadPair(float scale, CStringView text, float& first, float& second, Read read) {
  const Pieces pieces = Explode(text, ',');
  if (pieces.GetSize() == 1) {
    first = second = read(scale, pieces[0]);
    return true;
  }
  if (pieces.GetSize() != 2) return false;
  first = read(scale, pieces[0]);
  second = read(scale, pieces[1]);
  return true;
}

template <class Read>
Size ReadSize(float scale, CStringView text, const Size& fallback, Read read) {
  Size size;
  return ReadPair(scale, text, size.width, size.height, read) ? size : fallback;
}

float Channel(CStringView piece) noexcept { return static_cast<float>(ToInt(piece)) / 255.0f; }
/// Only the low 8 bits of the number count: 300 reads as 44.
float Byte(CStringView piece) noexcept { return static_cast<float>(ToInt(piece) & 0xFF) / 255.0f; }

}  // namespace

void ParseMargin(CStringView text, Margin& margin) { ReadMargin(1.0f, text, margin, Plain); }

void ParseMargin(float scale, CStringView text, Margin& margin) { ReadMargin(scale, text, margin, Scaled); }

Size ParseSize(CStringView text, const Size& fallback) { return ReadSize(1.0f, text, fallback, Plain); }

Size ParseSize(float scale, CStringView text, const Size& fallback) { return ReadSize(scale, text, fallback, Scaled); }

void ParseSize(CStringView text, LayerProperties& properties) {
  const Pieces pieces = Explode(text, ',');
  if (pieces.GetSize() == 0 || pieces.GetSize() > 2) return;
  const CStringView width = pieces[0];
  const CStringView height = pieces.GetLast();
  if (!Is(width, "auto")) {
    properties.width = ToFloat(width);
    properties.flags |= LayerProperties::kWidthGiven;
  }
  if (!Is(height, "auto")) {
    properties.height = ToFloat(height);
    properties.flags |= LayerProperties::kHeightGiven;
  }
}

void ParseColour(CStringView text, Colour& colour) {
  const Pieces pieces = Explode(text, ',');
  switch (pieces.GetSize()) {
    case 1: {
      const float grey = Channel(pieces[0]);
      colour = {grey, grey, grey, 1.0f};
      return;
    }
    case 2: {
      const float grey = Channel(pieces[0]);
      colour = {grey, grey, grey, Channel(pieces[1])};
      return;
    }
    case 3:
      colour = {Byte(pieces[0]), Byte(pieces[1]), Byte(pieces[2]), 1.0f};
      return;
    case 4:
      colour = {Byte(pieces[0]), Byte(pieces[1]), Byte(pieces[2]), Byte(pieces[3])};
      return;
    default:
      colour = kWhite;
  }
}

Point ParsePoint(CStringView text, const Point& fallback) {
  Point point;
  return ReadPair(1.0f, text, point.x, point.y, Plain) ? point : fallback;
}

bool ParseBool(CStringView text) { return Is(text, "true"); }

bool ParseAxis(CStringView text) { return Is(text, "y"); }

int ParseInt(CStringView text) { return ToInt(text); }

unsigned char ParseEnum(Key32 key, KeyTable table, unsigned char fallback) {
  for (unsigned int i = 0; i < table.GetSize(); ++i)
    if (table[i] == key) return static_cast<unsigned char>(i);
  return fallback;
}

Alignment ParseAlignment(Key32 key, Alignment fallback, KeyTable table) {
  return static_cast<Alignment>(ParseEnum(key, table, fallback));
}

Orientation ParseOrientation(CStringView text, Orientation fallback) {
  return static_cast<Orientation>(ParseEnum(Key32(text), kOrientationKeys, fallback));
}

}  // namespace Vantor::GLX::Detail
