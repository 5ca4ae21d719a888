#pragma once

#include "framework/core/ByteTables.h"
#include "framework/core/Dynamic.h"
#include "framework/core/TBinder.h"
#include "framework/gui/layers/LayerTransform.h"
#include "framework/gui/layers/MakeRect.h"
#include "framework/gui/layers/TextLayer.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/MultiLineText.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/render/Truncate.h"
#include "framework/gui/render/WrapText.h"
#include "framework/gui/tree/Matrix.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

// The bodies of the text layer's 64 implementations, included only by the
// four files that build the quarters of the table (bits 4 and 5: plain,
// upper-cased, blurred, both), so the quarters compile in parallel.
//
// What each pass does:
//
//   pass      reads                                 writes
//   --------  ------------------------------------  ---------------------------
//   measure   the object's text (found again),      state text; the natural size
//             measureFont, lineHeight, lineSpace
//   align     state text, the object's size, font   state lines (rebuilt); the
//                                                   bound colour; wrap's height
//   draw      state lines, the colour               nothing
//
// An upper-casing variant measures and lays out from the library's
// caseBuffer; the text object itself never changes.

namespace Vantor::GLX::Detail {

namespace TextLayout {

/// Nearest whole number, halves to even, through a 32-bit integer.
inline float Snap(float value) noexcept { return static_cast<float>(static_cast<std::int32_t>(std::nearbyint(value))); }

/// Calls line(view) for each line of text, broken at CR LF, CR and LF; the
/// characters after the last break are the last line, even when none.
template <class LineFn>
void ForEachLine(WStringView text, LineFn&& line) {
  const wchar_t* const data = text.GetData();
  const unsigned int size = text.GetSize();
  unsigned int start = 0;
  for (unsigned int i = 0; i < size; ++i) {
    if (data[i] != L'\r' && data[i] != L'\n') continue;
    line(WStringView(data + start, i - start));
    if (data[i] == L'\r' && i + 1 < size && data[i + 1] == L'\n') ++i;
    start = i + 1;
  }
  line(WStringView(data + start, size - start));
}

/// The library's case buffer, replaced by text upper-cased; characters
/// above 255 stay as they are.
inline WStringView UpperCase(WStringView text) {
  WString cased(text);
  for (wchar_t& c : cased) {
    const auto code = static_cast<std::uint32_t>(c);
    if (code < 256) c = static_cast<wchar_t>(Vantor::Detail::kUpperCase[code]);
  }
  // The old characters go with cased.
  library->caseBuffer.Swap(cased);
  return library->caseBuffer.GetView();
}

}  // namespace TextLayout

/// The case conversion of a measure or an align step.
template <bool kUppercase>
class TextLayer::CaseImplementation : public TextLayer {
 protected:
  using TextLayer::TextLayer;

  /// What is measured of text: its own characters, or upper-cased in the
  /// case buffer.
  static WStringView Measured(const Text& text) {
    if constexpr (kUppercase) return TextLayout::UpperCase(text.GetValue().GetView());
    return text.GetValue().GetView();
  }
  /// A copy of what is laid out of text, which truncation may shorten.
  static WString Working(const Text& text) { return WString(Measured(text)); }
};

template <bool kIndent, bool kWidth, bool kHeight, bool kColour, bool kUppercase>
class TextLayer::Implementation : public TextLayer::CaseImplementation<kUppercase> {
  using Base = TextLayer::CaseImplementation<kUppercase>;

 public:
  Vantor::Object& CreateState(GLX::Object&) const override {
    return *new (Heap{}) ObjectProperties(this->GetRecord());
  }

  void OnAccommodate(GLX::Object& object, Reference<Vantor::Object>& state, Size& needed,
                     bool& flag) const override {
    const Properties& record = this->GetRecord();
    const Text& text = this->FindText(object, static_cast<ObjectProperties&>(*state));
    const WStringView characters = Base::Measured(text);
    const Font& font = *record.measureFont;
    if (text.IsA<MultiLineText>()) {
      TextLayout::ForEachLine(characters, [&](WStringView line) {
        needed.width = std::max(needed.width, std::ceil(font.GetTextWidth(line)));
        needed.height += record.lineHeight + record.lineSpace;
      });
    } else {
      if (this->EffectiveClip(text) == Text::kClipWrap) flag = true;
      needed = {std::ceil(font.GetTextWidth(characters)), record.lineHeight};
    }
    if constexpr (kIndent) {
      needed.width += record.indent.left + record.indent.right;
      needed.height += record.indent.top + record.indent.bottom;
    }
  }

  void OnAlign(GLX::Object& object, Reference<Vantor::Object>& state, float& heightRequest) const override {
    ObjectProperties& data = static_cast<ObjectProperties&>(*state);
    const Rect box = MakeRect<kIndent, kWidth, kHeight>(object.GetSize(), this->GetRecord());
    WString working = Base::Working(*data.text);
    while (data.lines.GetSize() != 0) data.lines.Pop();
    Lay(*data.text, box, working, data, heightRequest);
    // A missing colour reads white and stores nothing on the object.
    if constexpr (kColour)
      data.colour = Data::Detail::Setter<Colour>::Get(object, this->GetRecord().colourKey, kWhite);
  }

 protected:
  /// index: the entry of the table, with the drawing's flag.
  Implementation(const Properties& record, unsigned int index) : Base(record, 0, index, true) {}

 private:
  /// Cuts working into data's lines by the text's class and clip.
  void Lay(const Text& text, const Rect& box, WString& working, ObjectProperties& data, float& heightRequest) const {
    if (text.IsA<MultiLineText>()) return LayLines(box, working, data);
    switch (this->EffectiveClip(text)) {
      case Text::kClipNone:
        return LayOne<false>(box, working, data);
      case Text::kClipRight:
        TruncateRight(*this->GetRecord().font, box.width, working);
        return LayOne<true>(box, working, data);
      case Text::kClipLeft:
        TruncateLeft(*this->GetRecord().font, box.width, working);
        return LayOne<true>(box, working, data);
      case Text::kClipPath:
        TruncatePath(*this->GetRecord().font, box.width, working);
        return LayOne<true>(box, working, data);
      case Text::kClipWrap:
        return LayWrapped(box, working, data, heightRequest);
      default:
        // No mode of that number: no line.
        return;
    }
  }

  /// Every line at the box's left edge, a line pitch apart; not aligned,
  /// not rounded.
  void LayLines(const Rect& box, const WString& working, ObjectProperties& data) const {
    const Properties& record = this->GetRecord();
    const Font& font = *record.font;
    Point pen{box.x, box.y + font.GetHeightAndTail().height};
    TextLayout::ForEachLine(working.GetView(), [&](WStringView line) {
      TextLayer::AddLine(font, data, line, pen);
      pen.y += record.lineHeight + record.lineSpace;
    });
  }

  /// One line at the text alignment. Only the offsets inside the box are
  /// rounded, unless the text was cut: a cut text lies on whole pixels.
  template <bool kCut>
  void LayOne(const Rect& box, const WString& working, ObjectProperties& data) const {
    const Properties& record = this->GetRecord();
    const Font& font = *record.font;
    const float width = font.GetTextWidth(working.GetView());
    const float height = font.GetHeightAndTail().height;
    const Point share = kAlignOrigin[record.textAlignment];
    Point baseline{TextLayout::Snap((box.width - width) * share.x) + box.x,
                   TextLayout::Snap((box.height - height) * share.y + height) + box.y};
    if constexpr (kCut) baseline = {TextLayout::Snap(baseline.x), TextLayout::Snap(baseline.y)};
    TextLayer::AddLine(font, data, working.GetView(), baseline);
  }

  /// Lines broken at spaces to the box's width (or the widest word), the
  /// block placed by the text alignment; asks for the block's height.
  void LayWrapped(const Rect& box, const WString& working, ObjectProperties& data, float& heightRequest) const {
    const Properties& record = this->GetRecord();
    const Font& font = *record.font;
    float wrapWidth = box.width;
    const Array<WString> lines = WrapText(font, wrapWidth, working.GetView());
    const Font::HeightAndTail metrics = font.GetHeightAndTail();
    const float gap = metrics.tail + record.lineSpace;
    const float pitch = metrics.height + gap;
    const float block = static_cast<float>(lines.GetSize()) * pitch - gap;
    const Point share = kAlignOrigin[record.textAlignment];
    float y = TextLayout::Snap((box.height - block) * share.y + box.y + metrics.height);
    for (const WString& line : lines) {
      const float x = TextLayout::Snap((wrapWidth - font.GetTextWidth(line.GetView())) * share.x + box.x);
      TextLayer::AddLine(font, data, line.GetView(), {x, y});
      y += pitch;
    }
    heightRequest = block + record.indent.top + record.indent.bottom;
  }
};

template <bool kIndent, bool kWidth, bool kHeight, bool kColour, bool kUppercase, bool kBlur>
class TextLayer::DrawImplementation final
    : public TextLayer::Implementation<kIndent, kWidth, kHeight, kColour, kUppercase> {
 public:
  explicit DrawImplementation(const Properties& record)
      : TextLayer::Implementation<kIndent, kWidth, kHeight, kColour, kUppercase>(
            record, Vantor::Detail::FlagIndex<kIndent, kWidth, kHeight, kColour, kUppercase, kBlur>()) {}

  /// Replays the lines of the last align; the matrix is read, never
  /// changed, so it is as it was however a render leaves.
  void OnDraw(Core::Matrix& matrix, const Size&, Vantor::Object& state, bool) const override {
    const ObjectProperties& data = static_cast<const ObjectProperties&>(state);
    const Colour& colour = kColour ? data.colour : this->GetRecord().colour;
    if (data.lines.GetSize() == 0) return;
    const System::Transform sharp = TransformOf(matrix);
    for (const Reference<Font::Text>& line : data.lines) {
      if constexpr (kBlur) DrawHalo(line->GetGraphic(), sharp, colour);
      line->GetGraphic().Render(sharp, colour);
    }
  }

 private:
  /// Ring k of 4 lies k object units away along each diagonal, weighted
  /// 1, 0.5, 0.25, 0.125.
  void DrawHalo(const System::Graphic& graphic, const System::Transform& sharp, const Colour& colour) const {
    constexpr float kWeights[4] = {1, 0.5f, 0.25f, 0.125f};
    System::Transform pass = sharp;
    for (unsigned int ring = 0; ring < 4; ++ring) {
      const float distance = static_cast<float>(ring + 1);
      pass.opacity = sharp.opacity * this->GetRecord().blur * kWeights[ring];
      for (const Point& direction : TextLayer::kShift) {
        pass.offsetX = sharp.offsetX + distance * direction.x * sharp.scaleX;
        pass.offsetY = sharp.offsetY + distance * direction.y * sharp.scaleY;
        graphic.Render(pass, colour);
      }
    }
  }
};

template <bool... kFeatures>
const Layer& TextLayer::CreateImplementation(const Record& record) {
  return *new (Heap{}) DrawImplementation<kFeatures...>(record);
}

/// Entries kBase to kBase + 15 of the table; a source file that names them
/// builds those implementations.
template <unsigned int kBase, std::size_t... kEntries>
constexpr auto MakeTextQuarter(std::index_sequence<kEntries...>) noexcept {
  using Binder = TextLayer::CreateImplementationBinder;
  return std::array<Binder::Function, sizeof...(kEntries)>{
      Vantor::Detail::BinderTable::Entry<Binder, kBase + kEntries,
                                         std::make_index_sequence<TextLayer::kFlags>>::kFunction...};
}

/// Quarter q of the table: bit 4 (Uppercase) is q & 1, bit 5 (Blur) q >> 1.
template <unsigned int kQuarter>
inline constexpr auto kTextQuarter = MakeTextQuarter<kQuarter * 16>(std::make_index_sequence<16>());

}  // namespace Vantor::GLX::Detail
