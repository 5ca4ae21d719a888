#include "framework/gui/layers/TextLayer.h"

#include "framework/core/Conversions.h"
#include "framework/gui/render/ValueParsers.h"

#include <string_view>

namespace Vantor::GLX::Detail {

namespace {

/// The clip words in the order of Text::Clip, from 1.
constexpr Key32 kClipWords[4] = {"right", "left", "path", "wrap"};

Text::Clip ParseClip(const PropertyTable& table) {
  const CStringView* clip = FindProperty(table, "clip");
  if (!clip) return Text::kClipNone;
  const Key32 key(*clip);
  for (unsigned int i = 0; i < 4; ++i)
    if (kClipWords[i] == key) return static_cast<Text::Clip>(i + 1);
  return Text::kClipNone;
}

}  // namespace

const Layer& TextLayer::Create(const Style& style, const PropertyTable& table) {
  TextProperties text;
  text.Parse(style, table);
  text.clip = ParseClip(table);
  unsigned char features = text.flags;
  const CStringView* uppercase = FindProperty(table, "uppercase");
  if (uppercase && std::string_view(uppercase->GetData(), uppercase->GetSize()) == "true") features |= kUppercase;
  if (const CStringView* blur = FindProperty(table, "blur")) {
    text.blur = ToFloat(*blur);
    features |= kBlurred;
  }
  return CreateImplementation<TextLayer>(text, features);
}

}  // namespace Vantor::GLX::Detail
