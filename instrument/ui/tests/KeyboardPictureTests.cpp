#include "framework/gui/library/ViewPort.h"
#include "framework/gui/library/tests/PictureLibraryTest.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/Renderer.h"
#include "instrument/ui/Keyboard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

// The keyboard drawn by the OpenGL renderer at two pixels per key and 24
// pixels of depth, compared with what its geometry says each pixel shows.

namespace Plexa {
namespace {

using Vantor::Reference;
using Vantor::System::Common::Testing::Picture;

constexpr int kWidth = 256;
constexpr int kDepth = 24;
/// Levels may round either way on llvmpipe.
constexpr int kTolerance = 2;

bool IsBlackKey(int key) {
  const int p = ((key % 12) + 12) % 12;
  return p == 1 || p == 3 || p == 6 || p == 8 || p == 10;
}

/// The grey level pixel (x, y) shows, or -1 where rounding decides: the
/// rows where the black zone (0.36 of 24 rounds to 9 rows down) and the
/// short lines end, and the columns beside black keys, where their soft
/// edge blends in. Lines sit on pixel centres: at two pixels per semitone,
/// column 2t of the octave for a separator at t.
int ExpectedLevel(int x, int y) {
  if (y == 8 || y == 9) return -1;
  const int column = x % 24;
  const bool fullLine = column == 10 || (column == 0 && x > 0);
  if (y < 8) {
    for (int line : {3, 7, 13, 17, 21})
      if (column == line) return 0;
    return fullLine ? 0 : 255;
  }
  if (IsBlackKey(x / 2) || fullLine) return 0;
  if ((x % 2 == 1 && IsBlackKey((x + 1) / 2)) || (x % 2 == 0 && IsBlackKey(x / 2 - 1))) return -1;
  return 255;
}

class KeyboardPictureTest : public Vantor::GLX::Testing::PictureLibraryTest {
 protected:
  void TearDown() override {
    port = nullptr;
    keyboard = nullptr;
    PictureLibraryTest::TearDown();
  }

  Picture Draw() {
    keyboard = new (Vantor::Heap{}) Keyboard();
    port = new (Vantor::Heap{}) Vantor::GLX::ViewPort(true, false, false);
    port->EnableViewBars(false, false);
    port->SetContent(*keyboard);
    port->SetSize({kWidth, kDepth});
    Refresh();
    port->GetBody().SetSize({kWidth, kDepth});
    port->GetView().SetView({0, 0}, {128, 1});
    if (marks) marks(*keyboard);
    Refresh();
    return mDrawing->Draw(kWidth, kDepth, {0, 0, 0, 1}, [&](Vantor::System::Canvas&) {
      Vantor::GLX::Core::Matrix matrix;
      keyboard->GetRenderer().OnDraw(matrix, *keyboard, true);
    });
  }
  void Refresh() {
    keyboard->Realign();
    Vantor::GLX::Core::Object::Internal::Refresh(*port);
  }
  static std::vector<std::string> Wrong(const Picture& drawn) {
    std::vector<std::string> wrong;
    for (int y = 0; y < kDepth; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const int expected = ExpectedLevel(x, y);
        if (expected < 0) continue;
        const int level = drawn.At(x, y)[0];
        if (std::abs(level - expected) > kTolerance || drawn.At(x, y)[1] != level)
          wrong.push_back("(" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(level) +
                          ", expected " + std::to_string(expected));
      }
    return wrong;
  }

  Reference<Keyboard, false> keyboard;
  Reference<Vantor::GLX::ViewPort, false> port;
  std::function<void(Keyboard&)> marks;
};

TEST_P(KeyboardPictureTest, WhiteKeysBetweenSeparatorsAndBlackKeysOnTheFarSide) {
  const Picture drawn = Draw();
  ASSERT_EQ(drawn.width, kWidth) << "the canvas could not be read";
  const std::vector<std::string> wrong = Wrong(drawn);
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " pixels, the first " << wrong.front();
}

TEST_P(KeyboardPictureTest, AMarkedSpanShowsUnderTheLinesAndTheBlackKeys) {
  // 12 semitones from 48, in the default green.
  marks = [](Keyboard& k) { k.Select(48, 12); };
  const Picture drawn = Draw();
  ASSERT_EQ(drawn.width, kWidth) << "the canvas could not be read";
  EXPECT_EQ(drawn.At(97, 4)[1], 255) << "green over the white zone";
  EXPECT_EQ(drawn.At(97, 4)[0], 0);
  EXPECT_EQ(drawn.At(99, 20)[1], 0) << "the black key over the mark";
  EXPECT_EQ(drawn.At(150, 4)[1], 255);
  EXPECT_EQ(drawn.At(150, 4)[0], 255) << "white beyond the span";
}

INSTANTIATE_TEST_SUITE_P(BothPaths, KeyboardPictureTest, ::testing::Bool(), Vantor::GLX::Testing::PathName);

}  // namespace
}  // namespace Plexa
