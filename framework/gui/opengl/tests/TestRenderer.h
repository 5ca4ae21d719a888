#pragma once

#include "framework/gui/opengl/OpenGL.h"

namespace Vantor::System::Common::Testing {

/// The renderer core completed with the least a platform adds: it makes nothing but null objects. The test
/// runs Init and Deinit itself.
class TestRenderer final : public OpenGL {
 public:
  Configuration GetConfiguration() const override { return Configuration(); }
  bool Status() const override { return true; }
  Canvas& CreateCanvas(void*) override { return NullCanvas(); }
  Canvas& CreateBitmap(bool, bool) override { return NullCanvas(); }
  Canvas& CreateBitmap(const BitmapInfo&, const unsigned char*, unsigned int, bool) override { return NullCanvas(); }
  Graphic& CreatePrimitives(Primitive, const ArrayViewOfType<const Point<float>>&, unsigned char, float) override {
    return NullGraphic();
  }
  Graphic& CreatePrimitives(Primitive, const ArrayViewOfType<const ColouredPoint>&, unsigned char, float) override {
    return NullGraphic();
  }
  void SetMask(const Graphic&, const Transform&, bool) override {}
  void ClearMask() override {}

 private:
  static Canvas& NullCanvas() { return *Vantor::Detail::NullInstance<Canvas>::instance; }
  static Graphic& NullGraphic() { return *Vantor::Detail::NullInstance<Graphic>::instance; }
};

}  // namespace Vantor::System::Common::Testing
