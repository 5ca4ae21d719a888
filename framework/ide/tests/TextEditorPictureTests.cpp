#include "framework/gui/layout/BringUpToDate.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/widgets/TextEditCalls.h"
#include "framework/ide/Console.h"
#include "framework/ide/TextEditor.h"
#include "framework/ide/tests/IDEPictureTest.h"

#include <gtest/gtest.h>

#include <string>

// The text page's editor in its "TextEditor" view port, drawn by the OpenGL
// renderer under Xvfb and read back, with the IDE's sheet: the marked line
// lies on the mark's yellow with the text drawn over it, lines away from
// the mark keep the view port's fill.

namespace Vantor::IDE {
namespace {

using System::Common::Testing::Picture;
using Colour = Testing::Rgb;
using Testing::Near;

constexpr int kWidth = 240;
constexpr int kHeight = 160;
// The sheet's fills.
constexpr Colour kBackground{220, 220, 220};
constexpr Colour kMark{255, 255, 0};
constexpr unsigned int kMarkedLine = 4;


class TextEditorPicture : public Testing::IDEPictureTest {};

TEST_P(TextEditorPicture, TheMarkedLineLiesOnTheMarksYellowBehindItsText) {
  const Reference<GLX::StyleSheet> sheet = Detail::AquireStylesheet();
  const Reference<GLX::ViewPort> port(new (Heap{}) GLX::ViewPort(false, false, true));
  const Reference<TextEditor> editor(new (Heap{}) TextEditor());
  port->SetContent(*editor);
  port->SetStyle(sheet->QueryChildByID(Key32("TextEditor"), *sheet));
  const std::string text = "zero\none\ntwo\nthree\nfour marked\nfive\nsix\n";
  Array<unsigned char> bytes;
  bytes.Append(ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(text.data()),
                                                    static_cast<unsigned int>(text.size())));
  editor->SetContent(std::move(bytes));
  port->SetRect({0, 0, kWidth, kHeight});
  GLX::Detail::BringUpToDate(*port);
  editor->SetError(kMarkedLine);
  GLX::Detail::BringUpToDate(*port);
  ASSERT_TRUE(editor->IsMarked());

  GLX::LineCallState marked(kMarkedLine);
  (*editor)(GLX::kLineCall, marked);
  ASSERT_TRUE(marked.answered);
  ASSERT_GT(marked.height, 0.0f);
  const GLX::Rect content = GLX::GetAbsRect(*editor);

  const Picture drawn = DrawObject(*port, kWidth, kHeight);
  ASSERT_EQ(drawn.width, kWidth) << "the canvas could not be read";

  const int lineTop = static_cast<int>(content.y + marked.top);
  const int lineMiddle = static_cast<int>(content.y + marked.top + marked.height / 2);
  // Past the end of the text on the marked line: the mark alone.
  EXPECT_TRUE(Near(drawn.At(kWidth - 12, lineMiddle), kMark));
  // The mark keeps to its line: a little above and below it the view port's fill shows (it reached 8 beyond
  // the line's box, over most of the lines on either side).
  EXPECT_TRUE(Near(drawn.At(kWidth - 12, lineTop - 3), kBackground));
  EXPECT_TRUE(Near(drawn.At(kWidth - 12, lineTop + static_cast<int>(marked.height) + 2), kBackground));
  // The first line is far from the mark: the view port's fill.
  GLX::LineCallState first(0);
  (*editor)(GLX::kLineCall, first);
  EXPECT_TRUE(Near(drawn.At(kWidth - 12, static_cast<int>(content.y + first.top + first.height / 2)), kBackground));
  // The text of the marked line is drawn over the mark.
  int ink = 0;
  for (int y = lineTop; y < lineTop + static_cast<int>(marked.height); ++y)
    for (int x = static_cast<int>(content.x); x < static_cast<int>(content.x) + 80; ++x)
      ink += Near(drawn.At(x, y), kMark) ? 0 : 1;
  EXPECT_GT(ink, 20) << "the letters of \"four marked\"";
}

INSTANTIATE_TEST_SUITE_P(BothPaths, TextEditorPicture, ::testing::Bool(), GLX::Testing::PathName);

}  // namespace
}  // namespace Vantor::IDE
