#pragma once

#include "framework/core/NullInstance.h"
#include "framework/gui/tree/Geometry.h"
#include "framework/system/Canvas.h"

namespace Vantor::GLX::Testing {

/// A canvas of a fixed size that takes every call and does nothing; the
/// tests that watch its clips override SetClip.
class QuietCanvas : public System::Canvas {
 public:
  explicit QuietCanvas(System::Size<int> size) noexcept : mSize(size) {}

  bool SetSize(const System::Size<int>&, int) override { return true; }
  const System::Size<int>& GetSize() const override { return mSize; }
  int GetPixelDensity() const override { return 1; }
  void Write(const System::BitmapInfo&, const ArrayViewOfType<const unsigned char>&) override {}
  void SetCurrent() override {}
  void Flush() override {}
  void SetClip(int, int, int, int) override {}
  System::Graphic& CreateTextures(const Rect*, const Rect*, unsigned int) const override {
    return *Vantor::Detail::NullInstance<System::Graphic>::instance;
  }
  System::ExportedBitmap ExportBitmap() const override { return {}; }
  const System::Size<float>& GetPixelSize() const override { return mPixelSize; }

 private:
  System::Size<int> mSize;
  System::Size<float> mPixelSize{1, 1};
};

}  // namespace Vantor::GLX::Testing
