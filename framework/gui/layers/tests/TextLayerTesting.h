#pragma once

#include "framework/core/Dynamic.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Layer.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/ViewPortView.h"
#include "framework/gui/render/Font.h"
#include "framework/gui/render/tests/RecordingRenderer.h"

#include <stdexcept>
#include <string>

// What the text-layer tests share: a font whose metrics the cases choose
// (every character kAdvance wide) and whose texts remember what they show,
// and a scroll view whose offset and range a test sets.

namespace Vantor::GLX::Testing {

inline constexpr float kAdvance = 6;

/// A prepared text of GridFont: its characters and pen.
class GridText final : public Detail::Font::Text {
 public:
  GridText(WStringView text, Point pen, bool throwing) : shown(text.begin(), text.end()), origin(pen) {
    mGraphic = *new (Heap{}) Drawn(throwing);
  }
  float GetWidth() const override { return kAdvance * static_cast<float>(shown.size()); }

  std::wstring shown;
  Point origin;

 private:
  class Drawn final : public System::Graphic {
   public:
    explicit Drawn(bool throwing) : mThrowing(throwing) {}
    void Render(const System::Transform&, const System::Colour&) const override {
      if (mThrowing) throw std::runtime_error("draw failed");
    }

   private:
    bool mThrowing;
  };
};

/// Height and tail as asked; each character kAdvance wide.
class GridFont final : public Detail::Font {
 public:
  GridFont(float height, float tail) : mMetrics{height, tail} {}

  HeightAndTail GetHeightAndTail() const override { return mMetrics; }
  float GetTextWidth(WStringView text) const override { return kAdvance * static_cast<float>(text.GetSize()); }
  Text& CreateText(WStringView text, Point origin, Size) const override {
    return *new (Heap{}) GridText(text, origin, throwing);
  }

  /// Makes the graphics of later texts throw when drawn.
  bool throwing = false;

 private:
  HeightAndTail mMetrics;
};

/// A scroll view that answers what the test set; it records the last view.
class RecordingView final : public ViewPortView {
 public:
  void SetMinRange(const Size&) override {}
  const Size& GetMinRange() const override { return range; }
  const Size& GetMaxRange() override { return range; }
  void SetView(const Point& at, const Size& visible) override {
    offset = at;
    range = visible;
  }
  void SetOffset(const Point& at) override { offset = at; }
  const Point& GetOffset() const override { return offset; }
  void SetViewRange(const Size& visible) override { range = visible; }
  const Size& GetViewRange() const override { return range; }
  void SetViewSize(const Size&) override {}
  const Size& GetViewSize() const override { return range; }
  const Inversion& GetInversion() const override { return mInversion; }
  const Size& GetPixelScale() const override { return kNormal; }
  const Size& GetPixelSize() const override { return kNormal; }
  void SetOrigin(const Point&) override {}
  const Point& GetOrigin() const override { return kOrigin; }

  Point offset = kOrigin;
  Size range{0, 0};

 private:
  Inversion mInversion;
};

/// What the measure and align passes of one layer gave.
struct Passes {
  Size measured{0, 0};
  bool dependsOnWidth = false;
  float heightRequest = 0;
};

/// Measures object through layer and state, gives it size and aligns it, as the stateful renderer does.
inline Passes MeasureAndAlign(const Detail::Layer& layer, GLX::Object& object, Reference<Vantor::Object>& state,
                              Size size) {
  Passes passes;
  layer.OnAccommodate(object, state, passes.measured, passes.dependsOnWidth);
  object.SetSize(size);
  layer.OnAlign(object, state, passes.heightRequest);
  return passes;
}

/// font filed in style as a font block would file it, under name.
inline void PutFont(Style& style, const char* name, Detail::Font& font) {
  Reference<Vantor::Object> stored(font);
  style.OnStoreObject(Address(RunTimeTypeIndex<Detail::Font>::value, Key32(name)), stored);
}

inline WString Wide(const std::wstring& text) {
  return WString(WStringView(text.data(), static_cast<unsigned int>(text.size())));
}

}  // namespace Vantor::GLX::Testing
