/*
 * Checks which pixels a resolve of a multisampled buffer leaves in a single-sampled framebuffer.
 * The fixture creates an anti-aliased renderer and makes its context current, which the raw GL
 * calls here rely on. A test then makes a SampleBuffer, clears it to red while it is bound,
 * resolves rectangles of it into a ShownFramebuffer that began blue, and compares the red pixels
 * read back with the expected ones.
 */
#include "framework/gui/opengl/linux/SampleBuffer.h"

#include "framework/gui/opengl/GLConstants.h"
#include "framework/gui/opengl/GLFunctions.h"
#include "framework/gui/opengl/tests/linux/RendererFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace Vantor::System::Common {
namespace {

constexpr Size<int> kPixels{12, 8};

/// A single-sampled framebuffer of kPixels, as the window's, cleared to blue.
class ShownFramebuffer {
 public:
  ShownFramebuffer() {
    gl.glGenFramebuffers(1, &mFramebuffer);
    gl.glGenRenderbuffers(1, &mColour);
    gl.glBindFramebuffer(GL::kFramebuffer, mFramebuffer);
    gl.glBindRenderbuffer(GL::kRenderbuffer, mColour);
    gl.glRenderbufferStorage(GL::kRenderbuffer, GL::kRGBA8, kPixels.width, kPixels.height);
    gl.glFramebufferRenderbuffer(GL::kFramebuffer, GL::kColorAttachment0, GL::kRenderbuffer, mColour);
    gl.glBindRenderbuffer(GL::kRenderbuffer, 0);
    // Reaches the new framebuffer because it is still bound here. It stays bound afterwards, so a
    // test must bind its sample buffer after constructing this object, or the red clear would land
    // here instead.
    Clear(0, 0, 1);
  }
  ~ShownFramebuffer() {
    gl.glDeleteFramebuffers(1, &mFramebuffer);
    gl.glDeleteRenderbuffers(1, &mColour);
  }
  ShownFramebuffer(const ShownFramebuffer&) = delete;
  ShownFramebuffer& operator=(const ShownFramebuffer&) = delete;

  unsigned int Get() const noexcept { return mFramebuffer; }

  /// Whether each pixel is red, by rows from the top.
  std::vector<std::vector<bool>> RedPixels() const {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(kPixels.width * kPixels.height * 4));
    gl.glBindFramebuffer(GL::kFramebuffer, mFramebuffer);
    gl.glReadPixels(0, 0, kPixels.width, kPixels.height, GL::kRGBA, GL::kUnsignedByte, rgba.data());
    gl.glBindFramebuffer(GL::kFramebuffer, 0);
    std::vector<std::vector<bool>> red(kPixels.height, std::vector<bool>(kPixels.width));
    for (int y = 0; y < kPixels.height; ++y)
      for (int x = 0; x < kPixels.width; ++x) {
        // glReadPixels delivers the bottom row first, so the row index is turned over: y = 0 reads
        // GL row 7, which starts at byte 7 * 12 * 4 = 336.
        const unsigned char* pixel = &rgba[static_cast<std::size_t>(((kPixels.height - 1 - y) * kPixels.width + x) * 4)];
        red[y][x] = pixel[0] == 255 && pixel[2] == 0;
      }
    return red;
  }

  // Clears whichever framebuffer is bound. The scissor test goes off first because glClear obeys
  // it and would otherwise fill just the scissor box.
  static void Clear(float red, float green, float blue) {
    gl.glDisable(GL::kScissorTest);
    gl.glClearColor(red, green, blue, 1);
    gl.glClear(GL::kColorBufferBit);
  }

 private:
  unsigned int mFramebuffer = 0;
  unsigned int mColour = 0;
};

class SampleBufferTest : public Testing::RendererTest {
 protected:
  void SetUp() override {
    Testing::RendererTest::SetUp();
    if (IsSkipped()) return;
    Create({{kAntiAliasingOption, 1}, {kShadersOption, 1}});
    ASSERT_NE(GetOpenGL(), nullptr);
    if (GetOpenGL()->GetSamples() < 2) GTEST_SKIP() << "the GL has no multisampled framebuffers";
    GetOpenGL()->BeginAccess();
  }
};

// Only the parts are copied, cut to the buffer, with rows counted from the top; the rest keeps what was shown.
TEST_F(SampleBufferTest, AResolveCopiesItsPartsOnlyIntoTheFramebufferShown) {
  Linux::SampleBuffer buffer(*GetOpenGL());
  buffer.Make(kPixels.width, kPixels.height);
  ASSERT_TRUE(buffer.Holds());
  ShownFramebuffer shown;
  buffer.Bind();
  ShownFramebuffer::Clear(1, 0, 0);
  // One part inside the buffer; one over the right and bottom edges, of which 2 x 2 pixels remain;
  // one starting left of the buffer, of which pixel (0, 5) remains; and one of zero width, which
  // copies nothing.
  const Rect<int> parts[] = {{1, 0, 3, 2}, {10, 6, 5, 5}, {-2, 5, 3, 1}, {6, 3, 0, 4}};
  buffer.Resolve(parts, 4, kPixels, shown.Get());
  std::vector<std::vector<bool>> expected(kPixels.height, std::vector<bool>(kPixels.width));
  for (const Rect<int>& part : parts)
    for (int y = std::max(part.y, 0); y < std::min(part.y + part.height, kPixels.height); ++y)
      for (int x = std::max(part.x, 0); x < std::min(part.x + part.width, kPixels.width); ++x) expected[y][x] = true;
  EXPECT_EQ(shown.RedPixels(), expected);
  buffer.Delete();
  EXPECT_FALSE(buffer.Holds());
}

// The second Make must replace the 4 x 4 storage, so that resolving the whole rectangle turns all
// 96 pixels red.
TEST_F(SampleBufferTest, AResizedBufferResolvesAtItsNewSize) {
  Linux::SampleBuffer buffer(*GetOpenGL());
  buffer.Make(4, 4);
  buffer.Make(kPixels.width, kPixels.height);
  ASSERT_TRUE(buffer.Holds());
  ShownFramebuffer shown;
  buffer.Bind();
  ShownFramebuffer::Clear(1, 0, 0);
  const Rect<int> whole{0, 0, kPixels.width, kPixels.height};
  buffer.Resolve(&whole, 1, kPixels, shown.Get());
  EXPECT_EQ(shown.RedPixels(), std::vector<std::vector<bool>>(kPixels.height, std::vector<bool>(kPixels.width, true)));
  buffer.Delete();
}

}  // namespace
}  // namespace Vantor::System::Common
