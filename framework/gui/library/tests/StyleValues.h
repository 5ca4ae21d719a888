#pragma once

#include "framework/core/Array.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/CStyle.h"
#include "framework/gui/library/Style.h"

#include <initializer_list>
#include <string>

// Styles filled as the style-sheet reader and code fill them, for the tests
// of compiled styles: each value boxed as its type and stored under its key.

namespace Vantor::GLX::Testing {

/// value, boxed as T, stored in style under key.
template <class T>
void Put(Style& style, const char* key, T value) {
  Reference<Vantor::Object> stored(*new (Vantor::Heap{}) ObjectOf<T>(std::move(value)));
  style.OnStoreObject(Address::Of<ObjectOf<T>>(Key32(key)), stored);
}

/// A number list as the reader stores it.
inline void PutNumbers(Style& style, const char* key, std::initializer_list<float> numbers) {
  Array<float> values;
  for (float number : numbers) values.Append(number);
  Put(style, key, std::move(values));
}

/// A quoted text as the reader stores it.
inline void PutText(Style& style, const char* key, const std::string& text) {
  Put(style, key, CString(CStringView(text.data(), static_cast<unsigned int>(text.size()))));
}

/// A list of layer strings as the reader stores it.
inline void PutLayers(Style& style, const char* key, std::initializer_list<std::string> strings) {
  Array<CString> texts;
  for (const std::string& text : strings)
    texts.Append(CString(CStringView(text.data(), static_cast<unsigned int>(text.size()))));
  Put(style, key, std::move(texts));
}

/// A new plain style at scale.
inline Reference<Style> MakeStyle(float scale = 1.0f) {
  return Reference<Style>(new (Vantor::Heap{}) Style(scale, Key32("test")));
}

/// A new state style id, stored in parent (which holds it); as "@State id" inside parent.
inline Style& AddState(Style& parent, Key32 id) {
  Reference<Vantor::Object> state(Style::CreateState(parent.GetScale(), id));
  Style& made = static_cast<Style&>(*state);
  parent.OnStoreObject(Address::Of<Style>(id), state);
  return made;
}

/// style compiled; the caller holds the result.
inline Reference<const Detail::CStyle> Compile(const Style& style) {
  return Reference<const Detail::CStyle>(Detail::CStyle::Create(style));
}

}  // namespace Vantor::GLX::Testing
