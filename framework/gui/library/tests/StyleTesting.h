#pragma once

#include "framework/core/Array.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Style.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// What the style and style-sheet tests share: a stand-in for the font type,
// put in the place of the fonts' builder of "Font" blocks, and readers of
// the values a style holds.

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

/// While it lives, "Font" blocks become stand-in fonts and the stand-in is
/// a resource type in the fonts' place; "Bitmap" blocks keep the image-set
/// builder, "VectorSet" blocks have none and are dropped. Make it once the
/// GUI library has started, which marks the fonts as resources.
class StandInResources {
 public:
  StandInResources()
      : mSaved{kResourceRTTIDs[0], kResourceRTTIDs[1]},
        mFonts(Detail::ResourceBuilder::Exchange(Key32("Font"), &BuildStandInFont)) {
    kResourceRTTIDs[0] = RunTimeTypeIndex<StandInFont>::value;
  }
  ~StandInResources() {
    Detail::ResourceBuilder::Exchange(Key32("Font"), mFonts);
    kResourceRTTIDs[0] = mSaved[0];
    kResourceRTTIDs[1] = mSaved[1];
  }
  StandInResources(const StandInResources&) = delete;
  StandInResources& operator=(const StandInResources&) = delete;

  /// Whether there was a builder of fonts to stand in for.
  bool Replaced() const noexcept { return mFonts != nullptr; }

 private:
  unsigned int mSaved[2];
  Detail::ResourceBuilder::Build mFonts;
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

/// The tree below style as one line: per node its id, kind and values
/// (numbers, keys and texts, in address order), then its children in order.
/// Compiled styles, listeners and error records are left out, and so are
/// nodes that hold nothing (what a reload leaves of a block that is gone).
inline std::string DescribeTree(Style& style) {
  if (style.GetEntries().GetSize() == 0 && !style.GetLast()) return {};
  std::string text = std::to_string(style.GetID().GetValue()) + (style.IsState() ? "@{" : "{");
  for (const auto& entry : style.GetEntries()) {
    const Key32 key = entry.key.GetKey();
    if (key == Style::kCompiledStyleKey) continue;
    const std::string name = std::to_string(key.GetValue()) + "=";
    if (entry.value->IsA<ObjectOf<Array<float>>>())
      for (float value : static_cast<ObjectOf<Array<float>>&>(*entry.value).GetValue())
        text += name + std::to_string(value) + " ";
    else if (entry.value->IsA<ObjectOf<Key32>>())
      text += name + std::to_string(static_cast<ObjectOf<Key32>&>(*entry.value).GetValue().GetValue()) + " ";
    else if (entry.value->IsA<ObjectOf<Array<Key32>>>())
      for (Key32 value : static_cast<ObjectOf<Array<Key32>>&>(*entry.value).GetValue())
        text += name + std::to_string(value.GetValue()) + " ";
    else if (entry.value->IsA<ObjectOf<CString>>())
      text += name + "\"" + std::string(static_cast<ObjectOf<CString>&>(*entry.value).GetValue().GetData(),
                                        static_cast<ObjectOf<CString>&>(*entry.value).GetValue().GetSize()) + "\" ";
    else if (entry.value->IsA<ObjectOf<Array<CString>>>())
      for (const CString& value : static_cast<ObjectOf<Array<CString>>&>(*entry.value).GetValue())
        text += name + std::string(value.GetData(), value.GetSize()) + " ";
  }
  for (Style& child : style) text += DescribeTree(child);
  return text + "}";
}

}  // namespace Vantor::GLX::Testing
