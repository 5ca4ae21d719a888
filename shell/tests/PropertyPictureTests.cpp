#include "framework/gui/layers/tests/LayerPictureTest.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/Renderer.h"
#include "shell/Property.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A text field's row drawn by the OpenGL renderer on the display: the sheet
// gives an empty field's content its hint look and a used one its text look,
// here two fills told apart by colour.

namespace ORV {
namespace {

using namespace Vantor;
using GLX::Testing::Picture;

constexpr int kWidth = 100;
constexpr int kHeight = 20;
/// Fills on whole pixels: only a level's rounding may differ.
constexpr int kTolerance = 1;
constexpr int kHintRed = 200;
constexpr int kTextGreen = 150;

GLX::Style& AddChild(GLX::Style& parent, const char* id) {
  Reference<Vantor::Object> child(GLX::Testing::MakeStyle());
  parent.OnStoreObject(Address::Of<GLX::Style>(Key32(id)), child);
  return static_cast<GLX::Style&>(*child);
}

class PropertyPictureTest : public GLX::Testing::LayerPictureTest {
 protected:
  PropertyPictureTest() : LayerPictureTest(true) {}

  void SetUp() override {
    LayerPictureTest::SetUp();
    if (IsSkipped()) return;
    rowStyle = GLX::Testing::MakeStyle().Get();
    GLX::Style& content = AddChild(AddChild(*rowStyle, "value"), "content");
    GLX::Testing::PutNumbers(content, "size", {kWidth, kHeight});
    GLX::Testing::PutLayers(content, "bg", {"Fill(colour: " + std::to_string(kHintRed) + ",0,0)"});
    GLX::Testing::PutLayers(GLX::Testing::AddState(content, GLX::kUsed.key), "bg",
                            {"Fill(colour: 0," + std::to_string(kTextGreen) + ",0)"});
  }
  void TearDown() override {
    rowStyle = nullptr;
    LayerPictureTest::TearDown();
  }

  /// The field's content as it draws now in row, which fills the canvas, on black.
  Picture DrawContent(GLX::Object& row, GLX::Object& content) {
    row.SetRect({0, 0, kWidth, kHeight});
    GLX::Core::Object::Internal::Refresh(row);
    return mDrawing->Draw(kWidth, kHeight, {0, 0, 0, 1}, [&](System::Canvas& canvas) {
      GLX::Core::Matrix matrix;
      matrix.canvas = &canvas;
      matrix.clip[2] = kWidth;
      matrix.clip[3] = kHeight;
      matrix.offset = GLX::GetAbs(row, static_cast<GLX::Object&>(content.GetParent())).position;
      content.GetRenderer().OnDraw(matrix, content, false);
    });
  }

  Reference<GLX::Style, false> rowStyle;
};

/// The whole field in one colour.
Picture Filled(int red, int green) {
  Picture picture{kWidth, kHeight, std::vector<unsigned char>(static_cast<std::size_t>(kWidth) * kHeight * 3)};
  for (std::size_t pixel = 0; pixel < picture.bytes.size(); pixel += 3) {
    picture.bytes[pixel] = static_cast<unsigned char>(red);
    picture.bytes[pixel + 1] = static_cast<unsigned char>(green);
  }
  return picture;
}

TEST_P(PropertyPictureTest, AnEmptyFieldDrawsTheHintUntilTypedInto) {
  const Reference<Property<GLX::Object, GLX::TextEdit>> row(
      *new (Heap{}) Property<GLX::Object, GLX::TextEdit>(L"Name", L""));
  row->SetStyle(*rowStyle);
  GLX::Object& content = row->value.GetContent();

  Picture drawn = DrawContent(*row, content);
  ASSERT_EQ(drawn.width, kWidth) << "the canvas could not be read";
  std::vector<std::string> differences = GLX::Testing::Differences(drawn, Filled(kHintRed, 0), kTolerance);
  EXPECT_TRUE(differences.empty()) << "the hint\n" << GLX::Testing::Lines(differences);

  GLX::Core::desktop->SetFocus(content);
  EXPECT_TRUE(content.OnCharacter(L'k'));
  ASSERT_EQ(GLX::GetText(content, Key32()).GetSize(), 1u);
  drawn = DrawContent(*row, content);
  differences = GLX::Testing::Differences(drawn, Filled(0, kTextGreen), kTolerance);
  EXPECT_TRUE(differences.empty()) << "typed into\n" << GLX::Testing::Lines(differences);
  GLX::Core::desktop->ResetFocus();
}

INSTANTIATE_TEST_SUITE_P(BothPaths, PropertyPictureTest, ::testing::Bool(), GLX::Testing::PathName);

}  // namespace
}  // namespace ORV
