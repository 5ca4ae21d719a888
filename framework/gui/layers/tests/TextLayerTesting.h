#pragma once

#include "framework/core/Dynamic.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Layer.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/tests/RecordingView.h"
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
  Size scale = kNormal;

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
  Text& CreateText(WStringView text, Point origin, Size scale) const override {
    GridText& made = *new (Heap{}) GridText(text, origin, throwing);
    made.scale = scale;
    return made;
  }

  /// Makes the graphics of later texts throw when drawn.
  bool throwing = false;

 private:
  HeightAndTail mMetrics;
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
