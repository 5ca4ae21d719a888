/*
 * Reads a text layer's properties, picks the implementation that matches their flags, and holds
 * the steps those implementations share. An implementation looks up the object's text through
 * FindText, which also stores it in the per-object state, and adds each laid-out line to that
 * state through AddLine. The lines stay there until they are removed or the state is destroyed.
 */
#include "framework/gui/layers/TextLayer.h"

#include "framework/core/Conversions.h"
#include "framework/core/Dynamic.h"
#include "framework/gui/library/Object.h"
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

const Point TextLayer::kShift[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};

const Layer& TextLayer::Create(const Style& style, const PropertyTable& table) {
  TextProperties text;
  text.Parse(style, table);
  text.clip = ParseClip(table);
  const CStringView* uppercase = FindProperty(table, "uppercase");
  // Only the exact lower-case word counts; "True" or "1" leaves the flag clear.
  if (uppercase && std::string_view(uppercase->GetData(), uppercase->GetSize()) == "true") text.flags |= kUppercaseFlag;
  if (const CStringView* blur = FindProperty(table, "blur")) {
    text.blur = ToFloat(*blur);
    // The property's presence sets the flag, so "blur: 0" also selects a blurring implementation.
    text.flags |= kBlurFlag;
  }
  // The flags must be complete by now, since they choose the class: an indent with "uppercase:
  // true" gives 0x11, the entry with Indent and Uppercase.
  return Detail::CreateImplementation<TextLayer>(text, text.flags);
}

void TextLayer::AddLine(const Font& font, ObjectProperties& state, WStringView line, Point baseline) {
  Reference<Font::Text> prepared(font.CreateText(line, baseline, kNormal));
  state.lines.Append(std::move(prepared));
}

const Text& TextLayer::FindText(GLX::Object& object, ObjectProperties& state) const {
  Text* found = Data::Detail::Setter<Text>::Get(object, GetRecord().valueKey, GetRecord().value.Get());
  // The state's reference keeps the returned text alive until the next lookup replaces it.
  state.text = found;
  return *found;
}

unsigned int TextLayer::EffectiveClip(const Text& text) const noexcept {
  return text.GetClip() != Text::kClipNone ? text.GetClip() : GetRecord().clip;
}

TextLayer::ObjectProperties::ObjectProperties(const TextProperties& properties)
    : ObjectOf<TextProperties>(properties), text(*Vantor::Detail::NullInstance<Text>::instance) {}

TextLayer::ObjectProperties::~ObjectProperties() {
  // Released from the last line to the first.
  while (lines.GetSize() != 0) lines.Pop();
}

}  // namespace Vantor::GLX::Detail
