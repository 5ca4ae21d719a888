#pragma once

#include "framework/gui/opengl/OpenGL.h"

namespace Vantor::System::Common::Testing {

/// The renderer core completed with the least a platform adds: it makes nothing but null objects. The test
/// runs Init and Deinit itself.
class TestRenderer : public OpenGL {
 public:
  Configuration GetConfiguration() const override { return Configuration(); }
  bool Status() const override { return true; }
  System::Canvas& CreateCanvas(void*) override { return NullCanvas(); }
  using OpenGL::CreateBitmap;
  System::Canvas& CreateBitmap(const BitmapInfo&, const unsigned char*, unsigned int, bool) override {
    return NullCanvas();
  }

 private:
  static System::Canvas& NullCanvas() { return *Vantor::Detail::NullInstance<System::Canvas>::instance; }
};

/// A test renderer that says when it goes, for tests of what keeps a renderer on the heap alive.
class WatchedRenderer final : public TestRenderer {
 public:
  explicit WatchedRenderer(bool& gone) : mGone(gone) {}
  ~WatchedRenderer() override { mGone = true; }

 private:
  bool& mGone;
};

}  // namespace Vantor::System::Common::Testing
