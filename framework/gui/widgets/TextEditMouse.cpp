/*
 * Turns mouse input into caret and selection changes and measures where the edited text stands.
 * Presses and drags go through the hit test, which walks the lines as the layer aligns them; a
 * press also leaves its anchor in st_dragstart, from which later drags measure. Reveal and
 * AnswerLayout work the other way, from a text position or line number to coordinates. All of them
 * read font, indent and spacing from the object's text layer and have an early way out when it has
 * none.
 */
#include "framework/core/Dynamic.h"
#include "framework/gui/layers/TextEditLayer.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Timer.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/render/AlignText.h"
#include "framework/gui/widgets/TextEditBehaviour.h"
#include "framework/gui/widgets/TextEditCalls.h"
#include "framework/system/Services.h"

#include <algorithm>
#include <cmath>

// The mouse half of the text-editing behaviour, and where its text lies:
// the hit test, the caret's reveal and the line boxes it answers.

namespace Vantor::GLX {

namespace {

using Data::Detail::Setter;

constexpr Key32 kFocusPressMarker{0xBBEB6C0Du};
/// How far inside the edge it comes in at a revealed caret stands.
constexpr float kRevealMargin = 32;

const Detail::TextEditLayer* LayerOf(const GLX::Object& object) {
  return Setter<Detail::TextEditLayer>::Get(const_cast<GLX::Object&>(object), Key32());
}

// Distance from the top of one line to the top of the next, shared by hit test, reveal and layout
// answers so that they agree.
float Pitch(const Detail::TextLayerProperties& properties) noexcept {
  return properties.lineHeight + properties.lineSpace;
}

/// The offset that shows q on one axis of offset o, view range v and
/// content range t.
float RevealTarget(float q, float o, float v, float t) noexcept {
  // A caret strictly inside the view keeps the offset, so nothing scrolls.
  if (o < q && q < o + v) return o;
  // With o = 0, v = 100, t = 300 and q = 150 the target is 150 + 32 - 100 = 82, leaving the caret
  // 32 before the far edge. The min term matters for views narrower than the margin: at v = 20 it
  // adds -12 and the target becomes q itself, which keeps the caret at the near edge instead of
  // outside.
  const float target = q <= o ? q - kRevealMargin : q + kRevealMargin - v + std::min(v - kRevealMargin, 0.0f);
  // Content smaller than the view has an upper bound of 0, so it stays unscrolled.
  return std::clamp(target, 0.0f, std::max(t - v, 0.0f));
}

}  // namespace

bool TextEditBehaviour::OnMouseDown(Msg& msg) {
  const bool doubleClick = Setter<bool>::Get(msg, Property::kDbl, false);
  Activate();
  EditableTextState& state = *mState;
  const WStringView text = GetValue().GetView();
  GLX::Object& object = GetTarget();
  if (doubleClick) {
    // The word is looked up around the caret as it stands, without a new hit test. In "one two"
    // with the caret at 5, it goes to WordRight = 7 first and SetCaret then receives WordLeft = 4.
    const unsigned int pressed = state.caret;
    state.caret = Detail::WordRight(text, pressed);
    state.selectionStart = state.selectionLength = 0;
    Reveal();
    object.Realign();
    SetCaret(Detail::WordLeft(text, pressed), true);
    EnableCapture(msg, false, false);
    return true;
  }
  // While a Timer is stored under the marker key, a single press is consumed and leaves caret and
  // selection alone.
  if (Setter<Detail::Timer>::Get(object, kFocusPressMarker)) {
    EnableCapture(msg, false, false);
    return true;
  }
  if ((System::GetModifierKeys() & System::kModifierShift) != 0) {
    // The anchor must be taken before SetCaret changes the state: the start of an existing
    // selection, otherwise the old caret.
    st_dragstart = state.selectionLength != 0 ? state.selectionStart : state.caret;
    SetCaret(GetCharacterAtPoint(), true);
    return true;
  }
  state.selectionStart = state.selectionLength = 0;
  state.caret = GetCharacterAtPoint();
  Reveal();
  object.Realign();
  st_dragstart = state.caret;
  return true;
}

// The selection is kept as start and length, so the two ends are ordered first: anchor 8 and mouse
// at 3 give start 3, length 5. The caret takes the higher end, here 8, in either direction.
bool TextEditBehaviour::OnMouseDrag() {
  EditableTextState& state = *mState;
  const unsigned int at = GetCharacterAtPoint();
  state.selectionStart = std::min(st_dragstart, at);
  state.selectionLength = std::max(st_dragstart, at) - state.selectionStart;
  state.caret = std::max(st_dragstart, at);
  GetTarget().Realign();
  return true;
}

unsigned int TextEditBehaviour::GetCharacterAtPoint() const {
  const GLX::Object& object = GetTarget();
  const Detail::TextEditLayer* layer = LayerOf(object);
  if (!layer) return 0;
  const Detail::TextLayerProperties& properties = layer->GetProperties();
  const Detail::Font& font = *properties.font;
  const Margin& indent = properties.indent;
  const Size& size = object.GetSize();
  const Size box{size.width - (indent.left + indent.right), size.height - (indent.top + indent.bottom)};
  const WStringView text = GetValue().GetView();
  const Point mouse = GetMousePosition(object);
  const float h = font.GetHeightAndTail().height;
  // Looking up the text size finds the last line, so an empty line after a final break counts too:
  // "a" plus a line feed makes 2.
  const unsigned int count = LineOf(text.GetSize()).index + 1;
  // The lines stand where the layer draws them.
  const auto pen = [&](const Detail::TextLine& line) {
    return Detail::AlignLine(font, WStringView(text.GetData() + line.start, line.length), line.index, count,
                             Pitch(properties), box, properties.textAlignment);
  };
  Detail::TextLine line = LineOf(0);
  float top = indent.top + pen(line).y - h;
  // A point above the first line falls through to that line; one below the last gives the text
  // end.
  while (top + Pitch(properties) <= mouse.y) {
    if (line.End() >= text.GetSize()) return text.GetSize();
    line = LineOf(Detail::NextLineStart(text, line));
    top += Pitch(properties);
  }
  const float left = indent.left + pen(line).x;
  // Prefix widths are compared until one passes the mouse. With left = 10, widths 8, 16, 24 and
  // mouse.x = 20, the second prefix ends at 26, so the answer is start + 1, the position before
  // that character. Beyond the last character it is the line's end, ahead of its break.
  for (unsigned int i = 1; i <= line.length; ++i)
    if (mouse.x < font.GetTextWidth(WStringView(text.GetData() + line.start, i)) + left) return line.start + i - 1;
  return line.End();
}

void TextEditBehaviour::Reveal() {
  GLX::Object& object = GetTarget();
  const Detail::TextEditLayer* layer = LayerOf(object);
  ViewPort& port = GetContainingViewPort(object);
  if (!layer || !Setter<ViewPort::View>::Get(object, Key32()) ||
      &port == Vantor::Detail::NullInstance<ViewPort>::instance)
    return;
  const Detail::TextLayerProperties& properties = layer->GetProperties();
  const WStringView text = GetValue().GetView();
  const Detail::TextLine line = LineOf(mState->caret);
  const float q[2] = {properties.indent.left + properties.font->GetTextWidth(WStringView(text.GetData() + line.start,
                                                                                         mState->caret - line.start)),
                      properties.indent.top + static_cast<float>(line.index) * Pitch(properties)};
  ViewPort::View& view = port.GetView();
  const float offset[2] = {view.GetOffset().x, view.GetOffset().y};
  const float range[2] = {view.GetViewRange().width, view.GetViewRange().height};
  const float content[2] = {view.GetMaxRange().width, view.GetMaxRange().height};
  // Offsets and ranges were read before the loop, so scrolling x cannot alter the input for y.
  for (unsigned int axis = 0; axis < 2; ++axis)
    ViewPort::kScrollTo[axis](port, RevealTarget(q[axis], offset[axis], range[axis], content[axis]));
}

bool TextEditBehaviour::AnswerLayout(Key32 key, Vantor::Object& argument) const {
  const Detail::TextEditLayer* layer = LayerOf(GetTarget());
  if (key == kLineCall && argument.IsA<LineCallState>()) {
    // A recognised call is consumed even without a layer; answered is then left untouched.
    if (!layer) return true;
    auto& call = static_cast<LineCallState&>(argument);
    const Detail::TextLayerProperties& properties = layer->GetProperties();
    call.top = properties.indent.top + static_cast<float>(call.line) * Pitch(properties);
    call.height = properties.lineHeight;
    call.answered = true;
    return true;
  }
  if (key == kHighlightCall && argument.IsA<HighlightCallState>()) {
    if (!layer) return true;
    auto& call = static_cast<HighlightCallState&>(argument);
    const Detail::TextLayerProperties& properties = layer->GetProperties();
    const float pitch = Pitch(properties);
    // Positions past the end count as the text end.
    const unsigned int position = std::min(call.position, GetValue().GetSize());
    call.rect = {0, properties.indent.top + static_cast<float>(LineOf(position).index) * pitch, 1, pitch};
    call.answered = true;
    return true;
  }
  return false;
}

Detail::TextLine TextEditBehaviour::LineOf(unsigned int position) const {
  const WStringView text = GetValue().GetView();
  // A single-line text is one line including any breaks in it, so callers need not ask for the
  // mode.
  if (!IsMultiLine()) return {0, text.GetSize(), 0};
  return Detail::FindLine(text, position);
}

}  // namespace Vantor::GLX
