#pragma once

#include "framework/gui/library/ViewPortView.h"

namespace Vantor::GLX::Testing {

/// A scroll view that answers what the test set: offset, range, max range, size in
/// pixels, inversion, pixel scale and size; SetView and SetOffset record the last
/// view.
class RecordingView : public ViewPortView {
 public:
  void SetMinRange(const Size&) override {}
  const Size& GetMinRange() const override { return range; }
  const Size& GetMaxRange() override { return maxRange; }
  void SetView(const Point& at, const Size& visible) override {
    offset = at;
    range = visible;
  }
  void SetOffset(const Point& at) override { offset = at; }
  const Point& GetOffset() const override { return offset; }
  void SetViewRange(const Size& visible) override { range = visible; }
  const Size& GetViewRange() const override { return range; }
  void SetViewSize(const Size& pixels) override { size = pixels; }
  const Size& GetViewSize() const override { return size; }
  const Inversion& GetInversion() const override { return inversion; }
  const Size& GetPixelScale() const override { return scale; }
  const Size& GetPixelSize() const override { return pixel; }
  void SetOrigin(const Point&) override {}
  const Point& GetOrigin() const override { return kOrigin; }

  Point offset = kOrigin;
  Size range{0, 0};
  Size maxRange{0, 0};
  Size size{0, 0};
  Size scale = kNormal;
  Size pixel = kNormal;
  Inversion inversion;
};

}  // namespace Vantor::GLX::Testing
