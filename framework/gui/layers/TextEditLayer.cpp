/*
 * Lays out the text of an object being edited and draws it as a list of coloured pieces. The
 * accommodate pass looks up the text, the editing state and the scroll view, keeps them in the
 * object's state and measures the text. The align pass reads them from there, so it relies on an
 * earlier accommodate pass, and rebuilds the pieces: visible lines, selection highlight, then
 * caret. Drawing renders the pieces in list order under a narrowed clip. Line offsets count
 * characters of the real text throughout, also when mask characters are shown in its place.
 */
#include "framework/gui/layers/TextEditLayer.h"

#include "framework/core/AutoNull.h"
#include "framework/core/Dynamic.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/layers/CatalogueLayer.h"
#include "framework/gui/library/MultiLineText.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/render/AlignText.h"
#include "framework/gui/render/Fill.h"
#include "framework/gui/render/ValueParsers.h"
#include "framework/gui/tree/NullInstances.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/system/Canvas.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <new>

namespace Vantor::GLX::Detail {

namespace {

constexpr Key32 kEmptyKey{""};
constexpr Key32 kTextMaskKey{"text-mask"};
constexpr wchar_t kMaskCharacter = 0x25CF;

/// Calls line(start, length) for each line of text: CR, LF and CR LF each
/// end one; a text ending in a break has an empty last line.
template <class Line>
void ForEachLine(WStringView text, Line&& line) {
  // "a\r\nb" gives (0, 1) and (3, 1): the LF after a CR is skipped, so the pair ends one line. An
  // empty text still gives one line, (0, 0), which leaves the caret a place to stand.
  unsigned int start = 0;
  for (unsigned int at = 0; at < text.GetSize(); ++at) {
    const wchar_t c = text[at];
    if (c != L'\r' && c != L'\n') continue;
    line(start, at - start);
    if (c == L'\r' && at + 1 < text.GetSize() && text[at + 1] == L'\n') ++at;
    start = at + 1;
  }
  line(start, text.GetSize() - start);
}

/// The whole text as one line, or its lines when it is multi-line: line(start, length, number from 0).
template <class Line>
void ForEachLine(const Text& text, Line&& line) {
  const WStringView value = text.GetValue().GetView();
  if (!text.IsA<MultiLineText>()) return line(0u, value.GetSize(), 0u);
  unsigned int index = 0;
  ForEachLine(value, [&](unsigned int start, unsigned int length) { line(start, length, index++); });
}

// At least 1, also for an empty text.
unsigned int CountLines(const Text& text) {
  unsigned int count = 0;
  ForEachLine(text, [&](unsigned int, unsigned int, unsigned int) { ++count; });
  return count;
}

WStringView Part(WStringView text, unsigned int from, unsigned int to) {
  return WStringView(text.GetData() + from, to - from);
}

/// The one mask string, living as long as the GUI library.
class MaskString final : public Vantor::Detail::AutoNull<kLibraryKey> {
 public:
  MaskString() noexcept : AutoNull(kNullRankObject) {}

  // The storage is raw bytes, so the string exists only between OnInit and OnDeinit, and Take must
  // not be called outside that span.
  void OnInit() override { ::new (static_cast<void*>(mStorage)) WString(); }
  void OnDeinit() override { Get().~WString(); }

  /// count mask characters; the string only ever grows.
  WStringView Take(unsigned int count) {
    // The result points into the shared string, and a later call for more characters may move it;
    // use it within the pass that asked for it.
    WString& mask = Get();
    while (mask.GetSize() < count) mask.Append(kMaskCharacter);
    return WStringView(mask.GetData(), count);
  }

 private:
  WString& Get() noexcept { return *std::launder(reinterpret_cast<WString*>(mStorage)); }

  alignas(WString) unsigned char mStorage[sizeof(WString)];
};

MaskString gMask;

Text& TextOf(GLX::Object& object, const TextLayerProperties& properties) {
  // The literal key stands for the text written in the layer's own properties; other keys are
  // looked up in the object. A missing entry yields the null text, so callers need no null check.
  if (properties.valueKey == TextLayerProperties::kLiteralKey) return *properties.value;
  return *Data::Detail::Setter<Text>::Get(object, properties.valueKey, Vantor::Detail::NullInstance<Text>::instance);
}

EditableTextState& EditingOf(GLX::Object& object) {
  return *Data::Detail::Setter<EditableTextState>::Get(object, kEmptyKey,
                                                      Vantor::Detail::NullInstance<EditableTextState>::instance);
}

ViewPortView& ViewOf(GLX::Object& object) {
  return *Data::Detail::Setter<ViewPortView>::Get(object, kEmptyKey, Vantor::Detail::NullInstance<ViewPortView>::instance);
}

/// Restores the canvas clip a draw changed, also when drawing throws.
class ClipScope {
 public:
  ClipScope(System::Canvas& canvas, const std::int32_t (&clip)[4]) : mCanvas(canvas), mClip(clip) {}
  // The array holds left, top, right and bottom edges while SetClip takes a position and a size,
  // hence the subtractions.
  ~ClipScope() { mCanvas.SetClip(mClip[0], mClip[1], mClip[2] - mClip[0], mClip[3] - mClip[1]); }
  ClipScope(const ClipScope&) = delete;
  ClipScope& operator=(const ClipScope&) = delete;

 private:
  System::Canvas& mCanvas;
  // A reference, not a copy: the array must outlive the scope.
  const std::int32_t (&mClip)[4];
};

}  // namespace

TextEditLayer::ObjectState::ObjectState(GLX::Object& object, Font& font)
    : text(*Vantor::Detail::NullInstance<Text>::instance),
      editing(EditingOf(object)),
      view(*Vantor::Detail::NullInstance<ViewPortView>::instance),
      // Weak, so a notification after the object went reaches the null object.
      listener(font, [target = Vantor::Detail::WeakReference<Core::Object>(object)] { target->Realign(); }) {}

const Layer& TextEditLayer::Create(const Style& style, const PropertyTable& table) {
  TextEditLayer& layer = *new (Heap{}) TextEditLayer();
  const float pixel = layer.mProperties.Parse(style, table);
  if (const CStringView* colour = FindProperty(table, "colour")) ParseColour(*colour, layer.mEditColour);
  if (const CStringView* colour = FindProperty(table, "selection-colour")) ParseColour(*colour, layer.mSelectionColour);
  if (const CStringView* colour = FindProperty(table, "selected-text-colour"))
    ParseColour(*colour, layer.mSelectedTextColour);
  const Font::HeightAndTail metrics = layer.mProperties.font->GetHeightAndTail();
  // A quarter of the line's space and height, rounded to whole pixels. With line space 4, height
  // 16 and pixel 1 it is 5, so the caret starts 21 above the baseline; with tail 4 and line height
  // 20 it is 29 high and ends 8 below.
  const float quarter = std::rint((layer.mProperties.lineSpace + metrics.height) * 0.25f / pixel) * pixel;
  layer.mCaretTop = -(quarter + metrics.height);
  layer.mCaretHeight = metrics.tail + quarter + layer.mProperties.lineHeight;
  return layer;
}

Vantor::Object& TextEditLayer::CreateState(GLX::Object& object) const {
  ObjectState& state = *new (Heap{}) ObjectState(object, *mProperties.measureFont);
  Data::Detail::Setter<TextEditLayer>::Set(object, kEmptyKey, const_cast<TextEditLayer&>(*this));
  return state;
}

void TextEditLayer::OnAccommodate(GLX::Object& object, Reference<Vantor::Object>& reference, Size& needed,
                                  bool& flag) const {
  ObjectState& state = static_cast<ObjectState&>(*reference);
  Text& text = TextOf(object, mProperties);
  // Looked up again at each pass, so a text, editing state or view that was exchanged in the
  // object is picked up here.
  state.text = text;
  state.editing = EditingOf(object);
  state.view = ViewOf(object);
  state.accommodated = 1;
  static_cast<Signal<>&>(*mProperties.measureFont).Add(state.listener);
  const Font& measure = *mProperties.measureFont;
  const WStringView value = text.GetValue().GetView();
  if (text.IsA<MultiLineText>()) {
    // Widens and adds to the size that needed arrives with, whereas the one-line branch overwrites
    // it. From zero, three lines of height 20 and space 4 need 72, the space after the last line
    // included.
    ForEachLine(value, [&](unsigned int start, unsigned int length) {
      needed.width = std::max(needed.width, std::ceil(measure.GetTextWidth(Part(value, start, start + length))));
      needed.height += mProperties.lineHeight + mProperties.lineSpace;
    });
  } else {
    if (text.GetClip() == Text::kClipWrap) flag = true;
    needed.width = std::ceil(measure.GetTextWidth(value));
    needed.height = mProperties.lineHeight;
  }
  needed.width += mProperties.indent.left + mProperties.indent.right;
  needed.height += mProperties.indent.top + mProperties.indent.bottom;
}

void TextEditLayer::OnAlign(GLX::Object& object, Reference<Vantor::Object>& reference, float&) const {
  ObjectState& state = static_cast<ObjectState&>(*reference);
  WStringView shown = state.text->GetValue().GetView();
  // The mask has as many characters as the text, so offsets into one are valid in the other.
  if (Data::Detail::Setter<bool>::Get(object, kTextMaskKey, false)) shown = gMask.Take(shown.GetSize());
  // The pieces are made anew at each align pass; without this the old ones would be drawn too.
  state.pieces.Clear();
  const Margin& indent = mProperties.indent;
  const Size& size = object.GetSize();
  state.box = {indent.left, indent.top, size.width - (indent.left + indent.right),
               size.height - (indent.top + indent.bottom)};
  const float top = state.view->GetOffset().y + 0.0001f;
  // One line advance beyond the view's lower edge, because pen.y is a baseline and glyphs rise
  // above it. With offset 100, view height 200 and advance 24, a baseline at 310 is still
  // prepared, one at 330 is not.
  const float bottom = top + Advance() + state.view->GetViewRange().height;
  const unsigned int count = CountLines(*state.text);
  // Lines are found in the real text, since the mask contains no breaks, and then cut from what is
  // shown.
  ForEachLine(*state.text, [&](unsigned int start, unsigned int length, unsigned int index) {
    const Point pen = LineOrigin(state, Part(shown, start, start + length), index, count);
    // Recorded before the range test, so it is set even when the first line is scrolled out of
    // view.
    if (index == 0) state.origin = pen;
    if (top < pen.y && pen.y < bottom) AddLine(state, Part(shown, start, start + length), start, pen);
  });
  // Comes last so that the caret is painted over text and highlight.
  AddCaret(state, shown, count);
}

float TextEditLayer::Advance() const noexcept { return mProperties.lineHeight + mProperties.lineSpace; }

Point TextEditLayer::LineOrigin(const ObjectState& state, WStringView line, unsigned int index,
                                unsigned int count) const {
  // AlignLine works relative to the box, so the box's corner is added afterwards.
  const Point aligned = AlignLine(*mProperties.font, line, index, count, Advance(), {state.box.width, state.box.height},
                                  mProperties.textAlignment);
  return {aligned.x + state.box.x, aligned.y + state.box.y};
}

void TextEditLayer::AddLine(ObjectState& state, WStringView line, unsigned int start, Point pen) const {
  const Font& font = *mProperties.font;
  const float baseline = pen.y;
  const auto addText = [&](WStringView text, float x, const Colour& colour) {
    Font::Text& prepared = font.CreateText(text, {x, baseline}, kNormal);
    state.pieces.Append({Reference<Vantor::Object>(prepared), &prepared.GetGraphic(), colour});
  };
  const EditableTextState& editing = *state.editing;
  const unsigned int end = start + line.GetSize();
  // Cuts the selection down to this line. For a line from 6 to 11 and a selection from 8 of length
  // 10, from is 8 and to is 11: two characters before, three selected, none after. For a line
  // starting at 20, from is 20 and to at most 18, so the line is drawn in one piece.
  const unsigned int from = std::max<unsigned int>(editing.selectionStart, start);
  const unsigned int to = std::min<unsigned int>(editing.selectionStart + editing.selectionLength, end);
  if (from >= to) {
    addText(line, pen.x, mEditColour);
    return;
  }
  const WStringView before = Part(line, 0, from - start);
  const WStringView selected = Part(line, from - start, to - start);
  const float selectedX = pen.x + font.GetTextWidth(before);
  const float afterX = selectedX + font.GetTextWidth(selected);
  addText(before, pen.x, mEditColour);
  // Appended between the plain text before it and the selected text, which must be painted on top
  // of it.
  System::Graphic& highlight = CreateFill(kShapeRectangle,
                                          {selectedX, baseline + mCaretTop, afterX - selectedX, mCaretHeight},
                                          nullptr, kNormal, false);
  state.pieces.Append({Reference<Vantor::Object>(highlight), &highlight, mSelectionColour});
  addText(selected, selectedX, mSelectedTextColour);
  addText(Part(line, to - start, line.GetSize()), afterX, mEditColour);
}

void TextEditLayer::AddCaret(ObjectState& state, WStringView shown, unsigned int count) const {
  const EditableTextState& editing = *state.editing;
  if (!editing.caretShown) return;
  bool found = false;
  Rect caret{};
  ForEachLine(*state.text, [&](unsigned int start, unsigned int length, unsigned int index) {
    // Both ends count, so a caret after the last character stays on that line. In "ab\ncd" caret 2
    // follows the b and caret 3 precedes the c. No two lines can match, as a break lies between
    // them; a caret between CR and LF, or past the end, matches none and is not drawn.
    if (!found && start <= editing.caret && editing.caret <= start + length) {
      const Point pen = LineOrigin(state, Part(shown, start, start + length), index, count);
      const float before = mProperties.font->GetTextWidth(Part(shown, start, editing.caret));
      caret = {pen.x + before, pen.y + mCaretTop, 1, mCaretHeight};
      found = true;
    }
  });
  if (!found) return;
  System::Graphic& graphic = CreateFill(kShapeRectangle, caret, nullptr, kNormal, false);
  state.pieces.Append({Reference<Vantor::Object>(graphic), &graphic, mEditColour});
}

void TextEditLayer::OnDraw(Core::Matrix& matrix, const Size& size, Vantor::Object& reference, bool) const {
  const ObjectState& state = static_cast<const ObjectState&>(reference);
  System::Canvas& canvas = *matrix.canvas;
  // The clip reaches 4 units past the object on both sides, room for a caret at the very edge.
  // With offset 100, scale 2 and width 50 it runs from 92 to 208. The small addend keeps an edge
  // such as 91.99995 from being truncated to 91.
  const float left = matrix.offset.x - 4 * matrix.scale.x + 0.0001f;
  const float top = matrix.offset.y + 0.0001f;
  const std::int32_t clip[4] = {
      std::max(matrix.clip[0], static_cast<std::int32_t>(left)),
      std::max(matrix.clip[1], static_cast<std::int32_t>(top)),
      std::min(matrix.clip[2], static_cast<std::int32_t>(left + (size.width + 8) * matrix.scale.x)),
      std::min(matrix.clip[3], static_cast<std::int32_t>(top + size.height * matrix.scale.y))};
  const ClipScope restore(canvas, matrix.clip);
  // An object wholly outside the current clip gives negative sizes, which become 0.
  canvas.SetClip(clip[0], clip[1], std::max(0, clip[2] - clip[0]), std::max(0, clip[3] - clip[1]));
  const System::Transform transform{matrix.offset.x, matrix.offset.y, matrix.scale.x, matrix.scale.y,
                                    std::bit_cast<float>(matrix.reserved), matrix.opacity};
  for (const ObjectState::Piece& piece : state.pieces) piece.graphic->Render(transform, piece.colour);
}

}  // namespace Vantor::GLX::Detail
