#pragma once

#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/gui/opengl/tests/ReferencePicture.h"
#include "framework/system/Renderer.h"

#include <functional>

namespace Vantor::System::Common::Testing {

/// The OpenGL renderer as the programs make it, without anti-aliasing, on one drawing path, on the display
/// DISPLAY names (on Xvfb, Mesa's llvmpipe), with graphics access for its whole life. Make one, check
/// Started (a test without a display skips), hand Get to the code under test, then Draw a picture.
class PictureRenderer {
 public:
  explicit PictureRenderer(bool shaders);
  ~PictureRenderer();
  PictureRenderer(const PictureRenderer&) = delete;
  PictureRenderer& operator=(const PictureRenderer&) = delete;

  /// False when no renderer of that path started (no display, or no such path).
  bool Started() const noexcept { return mStarted; }
  Renderer& Get() noexcept { return *mRenderer; }

  /// A window canvas of width by height pixels at density 1, cleared to background; draw runs with it current
  /// and the picture is read back after the frame. Empty when the canvas could not be read.
  Picture Draw(int width, int height, const Colour& background, const std::function<void(Canvas&)>& draw);

 private:
  // Held first, so that the renderer goes before the core library does.
  Reference<Vantor::Library, false> mCore{&Vantor::AquireLibrary()};
  Reference<Renderer> mRenderer;
  bool mStarted = false;
};

}  // namespace Vantor::System::Common::Testing
