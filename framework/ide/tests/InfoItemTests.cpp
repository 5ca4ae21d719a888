/*
 * Checks the row that CreateInfoItem builds: first its make-up (texts, clipping, child order,
 * layout flags), then the styles its two labels take when the row's own style changes. Both tests
 * run on the style-sheet fixture, and the second writes a sheet, reads it and hands the row two
 * styles from it. Styles are compared by address, so a label must hold the very style found under
 * the row's style, and the shared null style stands for a child that is not there.
 */
#include "framework/ide/InfoItem.h"

#include "framework/gui/library/LayoutData.h"
#include "framework/gui/library/tests/StyleSheetFixture.h"
#include "framework/gui/tree/ObjectInternal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::IDE::Detail {
namespace {

using InfoItemTest = GLX::Testing::StyleSheetTest;

GLX::Style& NullStyle() { return *Vantor::Detail::NullInstance<GLX::Style>::instance; }

// Built from pointer and size, so the text need not end in a zero.
std::wstring TextOf(GLX::Label& label) {
  const WString& text = label.GetText().GetValue();
  return std::wstring(text.GetData(), text.GetSize());
}

TEST_F(InfoItemTest, ARowOfKeyAndValueLabelsThatIgnoreThePointer) {
  Reference<InfoItem> row =
      CreateInfoItem(WString(WStringView(L"Size")), WStringView(L"1024 bytes"), GLX::Text::kClipLeft);
  EXPECT_EQ(TextOf(row->GetKey()), L"Size");
  EXPECT_EQ(TextOf(row->GetValue()), L"1024 bytes");
  EXPECT_EQ(row->GetValue().GetText().GetClip(), GLX::Text::kClipLeft);
  EXPECT_EQ(row->GetKey().GetText().GetClip(), GLX::Text::kClipNone);
  EXPECT_EQ(&row->GetKey().GetParent(), row.Get());
  EXPECT_EQ(&row->GetValue().GetParent(), row.Get());
  std::vector<GLX::Core::Object*> children;
  GLX::Core::Object::Internal::ForEachChild(*row, [&](GLX::Core::Object& child) { children.push_back(&child); });
  EXPECT_EQ(children, (std::vector<GLX::Core::Object*>{&row->GetKey(), &row->GetValue()})) << "the key first";
  for (GLX::Label* label : {&row->GetKey(), &row->GetValue()}) EXPECT_EQ(label->MouseEnabled(), 0u);

  // Masked to the two fitting bits, so that other layout flags do not affect the comparison.
  const auto flags = [](GLX::Object& object) {
    return object.GetLayoutData().layout_flags & (GLX::kAutoFitX | GLX::kAutoFitY);
  };
  EXPECT_EQ(flags(*row), GLX::kAutoFitY) << "the row fits its height, not its width";
  EXPECT_EQ(flags(row->GetValue()), GLX::kAutoFitY);
  // Positioning in bits 0-1, the two orientations in bits 2-3 and 4-5.
  EXPECT_EQ(row->GetKey().GetLayoutData().align_flags & 0x3f,
            GLX::kPositioningInline | GLX::kOrientationNear << 2 | GLX::kOrientationFit << 4);
  EXPECT_EQ(row->GetValue().GetLayoutData().align_flags & 0x3f,
            GLX::kPositioningInline | GLX::kOrientationFit << 2 | GLX::kOrientationFit << 4);

  // Starts as nullptr, so the null object's address below shows that the row answered the query.
  Vantor::Object* slot = nullptr;
  row->OnQueryObject(Address::Of<GLX::Object>(Key32(1u)), slot);
  EXPECT_EQ(slot, Vantor::Detail::NullOf<GLX::Object>()) << "the row keeps the null object at key 1";
}

TEST_F(InfoItemTest, TheLabelsTakeTheRowStylesKeyAndValueChildrenOrTheNullStyle) {
  const Reference<GLX::StyleSheet> sheet = Read(Write(
      "info.txt", "InfoItem: { Key: { opacity: 0.5; }; Value: { opacity: 0.25; }; };\nPlain: { opacity: 1; };\n"));
  GLX::Style& styled = sheet->QueryChildByID(Key32("InfoItem"), NullStyle());
  GLX::Style& plain = sheet->QueryChildByID(Key32("Plain"), NullStyle());
  // A missing id gives back the null style passed in; stopping here keeps null styles from
  // matching each other below.
  ASSERT_NE(&styled, &NullStyle());
  ASSERT_NE(&plain, &NullStyle());

  Reference<InfoItem> row = CreateInfoItem(WString(WStringView(L"Key")), WStringView(L"Value"), GLX::Text::kClipNone);
  row->SetStyle(styled);
  EXPECT_EQ(&row->GetKey().GetBaseStyle(), &styled.QueryChildByID(Key32("Key"), NullStyle()));
  EXPECT_EQ(&row->GetValue().GetBaseStyle(), &styled.QueryChildByID(Key32("Value"), NullStyle()));
  EXPECT_NE(&row->GetKey().GetBaseStyle(), &NullStyle());

  // Plain has neither a Key nor a Value child, so both labels must let go of the styles they took
  // before.
  row->SetStyle(plain);
  EXPECT_EQ(&row->GetKey().GetBaseStyle(), &NullStyle());
  EXPECT_EQ(&row->GetValue().GetBaseStyle(), &NullStyle());
}

}  // namespace
}  // namespace Vantor::IDE::Detail
