#pragma once

#include "framework/gui/library/LayoutData.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/Renderer.h"

#include <string>
#include <vector>

namespace Vantor::GLX::Testing {

/// A renderer that answers a given background and writes each draw into a
/// log as "Draw <offset x> <offset y> <scale x> <scale y>".
class ProbeRenderer final : public Core::Renderer {
 public:
  ProbeRenderer(std::vector<std::string>& log, Core::BackgroundColour background) noexcept
      : mLog(log), mBackground(background) {}

  Core::BackgroundColour GetBackgroundColour() const override { return mBackground; }
  void OnAccommodate(Core::Object&, Vantor::Object&) override {}
  void OnAlign(Core::Object&, Vantor::Object&) override {}
  void OnDraw(Core::Matrix& matrix, Core::Object&, bool) override {
    mLog.push_back("Draw " + Text(matrix.offset.x) + " " + Text(matrix.offset.y) + " " + Text(matrix.scale.x) + " " +
                   Text(matrix.scale.y));
  }

 private:
  static std::string Text(float value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
  }

  std::vector<std::string>& mLog;
  Core::BackgroundColour mBackground;
};

/// A styled object drawn by a probe renderer whose measure finds a given
/// natural size (its rectangle is left as it is).
class DrawnObject final : public Object {
 public:
  DrawnObject(Core::Renderer& renderer, Size natural) : mRenderer(renderer), natural(natural) {
    SetRenderer(renderer, 0);
  }

  void OnSetLayout(Vantor::Object& layoutData, LayoutFn& accommodate, LayoutFn& align) override {
    Object::OnSetLayout(layoutData, accommodate, align);
    accommodate = &Measure;
    SetRenderer(mRenderer, 0);
  }

 private:
  static void Measure(Core::Object& node, Vantor::Object& layoutData) {
    static_cast<Detail::LayoutData&>(layoutData).measured_size = static_cast<DrawnObject&>(node).natural;
  }

  Core::Renderer& mRenderer;

 public:
  Size natural;
};

}  // namespace Vantor::GLX::Testing
