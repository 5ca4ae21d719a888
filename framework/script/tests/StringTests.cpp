#include "framework/script/String.h"

#include "framework/core/Library.h"
#include "framework/core/Reference.h"

#include <gtest/gtest.h>

#include <string>

namespace Vantor::VM {
namespace {

TEST(String, KeyIsTheDjb2OfTheCharactersAsThirtyTwoBitNumbers) {
  const Reference<Library, false> core(&AquireLibrary());
  String empty;
  EXPECT_TRUE(empty.GetText().Empty());
  EXPECT_EQ(empty.GetKey().GetValue(), 5381u);

  // A character above 0xFFFF is hashed whole, not as two units.
  const wchar_t text[] = {L'A', L'B', static_cast<wchar_t>(0x1F600), 0};
  String label{WStringView(text)};
  EXPECT_EQ(label.GetKey().GetValue(), ((5381u * 33u + 65u) * 33u + 66u) * 33u + 0x1F600u);
  EXPECT_EQ(std::wstring(label.GetText().GetData()), std::wstring(text));

  label.SetText(L"");
  EXPECT_EQ(label.GetKey().GetValue(), 5381u) << "the key follows every new text";
}

}  // namespace
}  // namespace Vantor::VM
