#pragma once

#include "framework/core/Array.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Style.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// What the style and style-sheet tests share: a stand-in for the font type,
// whose builder the tests register for "Font" blocks, and readers of the
// values a style holds.

namespace Vantor::GLX::Testing {

/// Stands in for the fonts: built from a "Font" block, it remembers the
/// block's key and how many entries the block had.
class StandInFont final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(StandInFont, Vantor::Object, "GLX::Testing::StandInFont")
 public:
  StandInFont(Key32 key, unsigned int entries) : key(key), entries(entries) {}

  Key32 key;
  unsigned int entries;
};

inline File::PropertySheet::Item BuildStandInFont(Detail::PreCompiledResource& block, Key32 key) {
  return {Reference<Vantor::Object>(new (Vantor::Heap{}) StandInFont(key, block.GetSize())),
          RunTimeTypeIndex<StandInFont>::value};
}

/// "Font" blocks become stand-in fonts in every test; the other kinds have
/// no builder and are dropped.
inline Detail::ResourceBuilder gStandInFonts(Key32("Font"), &BuildStandInFont);

/// Marks the stand-in font as a resource type while it lives, as the font
/// unit will for its fonts.
class StandInResources {
 public:
  StandInResources() : mSaved{kResourceRTTIDs[0], kResourceRTTIDs[1]} {
    kResourceRTTIDs[0] = RunTimeTypeIndex<StandInFont>::value;
  }
  ~StandInResources() {
    kResourceRTTIDs[0] = mSaved[0];
    kResourceRTTIDs[1] = mSaved[1];
  }
  StandInResources(const StandInResources&) = delete;
  StandInResources& operator=(const StandInResources&) = delete;

 private:
  unsigned int mSaved[2];
};

/// The boxed value of type T at key, or null.
template <class T>
const T* Find(Style& style, const char* key) {
  Vantor::Object* found = nullptr;
  style.OnQueryObject(Address::Of<ObjectOf<T>>(Key32(key)), found);
  return found && found->IsA<ObjectOf<T>>() ? &static_cast<ObjectOf<T>*>(found)->GetValue() : nullptr;
}

inline std::vector<float> Floats(Style& style, const char* key) {
  const Array<float>* values = Find<Array<float>>(style, key);
  return values ? std::vector<float>(values->begin(), values->end()) : std::vector<float>{};
}

inline std::vector<unsigned int> Keys(Style& style, const char* key) {
  std::vector<unsigned int> keys;
  if (const Array<Key32>* values = Find<Array<Key32>>(style, key))
    for (Key32 value : *values) keys.push_back(value.GetValue());
  return keys;
}

inline std::vector<std::string> Strings(Style& style, const char* key) {
  std::vector<std::string> texts;
  if (const Array<CString>* values = Find<Array<CString>>(style, key))
    for (const CString& text : *values) texts.emplace_back(text.GetData(), text.GetSize());
  return texts;
}

/// Whether the float arrays hold the same numbers, each within 4 ulps.
inline ::testing::AssertionResult SameFloats(const std::vector<float>& actual, const std::vector<float>& expected) {
  bool same = actual.size() == expected.size();
  for (std::size_t i = 0; same && i < actual.size(); ++i)
    same = ::testing::internal::FloatingPoint<float>(actual[i]).AlmostEquals(
        ::testing::internal::FloatingPoint<float>(expected[i]));
  if (same) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure() << "holds {";
  for (float value : actual) failure << " " << value;
  return failure << " }";
}

/// The keys of names, in order.
inline std::vector<unsigned int> KeysOf(const std::vector<const char*>& names) {
  std::vector<unsigned int> keys;
  for (const char* name : names) keys.push_back(Key32(name).GetValue());
  return keys;
}

/// The ids of the children, in list order.
inline std::vector<unsigned int> ChildIds(const Style& style) {
  std::vector<unsigned int> ids;
  for (const Style& child : style) ids.push_back(child.GetID().GetValue());
  return ids;
}

}  // namespace Vantor::GLX::Testing
