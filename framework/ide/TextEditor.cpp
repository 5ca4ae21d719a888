/*
 * Keeps two forms of one text in step: the UTF-8 bytes in mContent and the wide text the widget
 * shows. SetContent goes from bytes to text, and each value transaction arriving in OnMessage goes
 * from text back to bytes. Line positions and scrolling are asked of the text-edit behaviour
 * through call states sent to the object itself. The error mark is set up in two stages: SetError
 * records the line and asks for a realign, then Align has UpdateMark build the graphic. That
 * depends on OnSetLayout having put Align in place of the standard align.
 */
#include "framework/ide/TextEditor.h"

#include "framework/core/Flags.h"
#include "framework/core/UTF8.h"
#include "framework/gui/library/EditableTextState.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/MultiLineText.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/render/Fill.h"
#include "framework/gui/render/Workspaces.h"
#include "framework/gui/widgets/TextEditBehaviour.h"
#include "framework/gui/widgets/TextEditCalls.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/system/Graphic.h"
#include "framework/system/KeyCode.h"
#include "framework/system/Services.h"

#include <cstring>

namespace Vantor::IDE {

namespace {

using Data::Detail::Setter;

constexpr wchar_t kLineFeed = L'\n';
constexpr unsigned char kCR = '\r';
constexpr unsigned char kLF = '\n';

/// The modifier keys of a key message, or those held now when it carries none.
unsigned char ModifiersOf(GLX::Msg& msg) {
  using Modifiers = Flags<std::uint8_t>;
  const auto* box = Setter<Modifiers>::Find(msg, Setter<Modifiers>::AddressOf(GLX::Property::kModifiers));
  return box ? box->GetValue().GetBits() : System::GetModifierKeys();
}

// Looks under the empty key first and makes a state only when none is there, so the caret and
// selection set by one call are found by the next.
GLX::EditableTextState& RetrieveState(GLX::Object& object) {
  if (auto* state = Setter<GLX::EditableTextState>::Get(object, Key32())) return *state;
  GLX::Text* text = Setter<GLX::Text>::Get(object, Key32());
  const Reference<GLX::EditableTextState> made(
      new (Heap{}) GLX::EditableTextState(text ? *text : *Vantor::Detail::NullInstance<GLX::Text>::instance));
  Setter<GLX::EditableTextState>::Set(object, Key32(), *made);
  return *made;
}

}  // namespace

TextEditor::TextEditor() {
  Setter<GLX::Text>::Set(*this, Key32(), *new (Heap{}) GLX::MultiLineText());
  GLX::CreateTextEditBehaviour(*this);
  // Sent after the behaviour is created, since the tab switch belongs to the behaviour.
  GLX::TabsCallState tabs(true);
  (*this)(GLX::kTabsCall, tabs);
  SetAxis(true, false, false, false);
}

TextEditor::~TextEditor() = default;

void TextEditor::Enable(bool enabled) {
  if (enabled)
    GLX::ClearOpacity(*this, Key32());
  else
    GLX::SetOpacity(*this, Key32(), kDisabledOpacity, GLX::Detail::CStyle::kRenderFalse);
  EnableMouse(enabled, !enabled);
}

void TextEditor::ClearContent() {
  mContent.Clear();
  // Through the text itself, so the "used" state stays as it is.
  if (GLX::Text* text = Setter<GLX::Text>::Get(*this, Key32())) text->SetValue(WString());
  mErrorLine = 0;
  mMarkMode = 0;
  // The align pass this asks for finds mark mode 0 and removes the mark's graphic.
  Realign();
}

// Works on bytes before decoding, which is sound because no multi-byte UTF-8 sequence contains a
// CR or LF byte. The six bytes a, CR, LF, b, CR, c become the five a, LF, b, LF, c; the result is
// never longer than the input, so one Reserve is enough.
Array<unsigned char> TextEditor::ToLineFeeds(ArrayViewOfType<const unsigned char> text) {
  Array<unsigned char> out;
  out.Reserve(text.GetSize());
  for (unsigned int i = 0; i < text.GetSize(); ++i) {
    if (text[i] != kCR) {
      out.Append(text[i]);
    } else {
      out.Append(kLF);
      // Skips the LF of a pair so that it gives one break, not two. The bounds test comes first
      // because a CR may be the last byte.
      if (i + 1 < text.GetSize() && text[i + 1] == kLF) ++i;
    }
  }
  return out;
}

void TextEditor::SetContent(Array<unsigned char>&& bytes) {
  // Compares from the end; i reaches 0 only when all bytes match, which includes two empty arrays.
  // Returning then keeps the text, caret and selection untouched.
  if (bytes.GetSize() == mContent.GetSize()) {
    unsigned int i = bytes.GetSize();
    while (i > 0 && bytes[i - 1] == mContent[i - 1]) --i;
    if (i == 0) return;
  }
  mContent.Swap(bytes);
  // The shown text holds line feeds only; the content follows it from the first edit on.
  const Array<unsigned char> shown = ToLineFeeds(mContent.GetView());
  WString text;
  DecodeUTF8(CStringView(reinterpret_cast<const char*>(shown.GetData()), shown.GetSize()), text);
  GLX::SetText(*this, std::move(text), Key32());
}

void TextEditor::ClearError() {
  mErrorLine = 0;
  mMarkMode = 0;
  // The graphic stays in the bag until the next align pass, but without this state the style does
  // not draw it.
  ClearState(GLX::kSelectedState.key);
}

void TextEditor::Reveal(unsigned int position, unsigned int length) {
  GLX::EditableTextState& state = RetrieveState(*this);
  // The state is filled in before the call, which scrolls to the caret found there. Positions
  // count wide characters of the shown text, not bytes of the content.
  state.caret = position;
  state.selectionStart = position;
  state.selectionLength = length;
  GLX::CallState reveal(GLX::kRevealCall);
  (*this)(GLX::kRevealCall, reveal);
  Realign();
}

long TextEditor::FindLineStart(WStringView text, unsigned int line) {
  unsigned int start = 0;
  for (unsigned int found = 0; found < line; ++found) {
    while (start < text.GetSize() && text[start] != kLineFeed) ++start;
    if (start == text.GetSize()) return -1;
    ++start;
  }
  return start;
}

void TextEditor::GetLineBox(unsigned int line, float& top, float& height) {
  GLX::LineCallState call(line);
  (*this)(GLX::kLineCall, call);
  top = call.answered ? call.top : 0;
  height = call.answered ? call.height : 0;
}

void TextEditor::SetError(unsigned int line) {
  mErrorLine = static_cast<unsigned short>(line);
  // The mode is only ever compared with 0, so any other value means marked.
  mMarkMode = -1;
  SetState(GLX::kSelectedState);
  float top = 0, height = 0;
  GetLineBox(line, top, height);
  GLX::GetContainingViewPort(*this).Reveal(true, top, height, kRevealMargin, true);
  const long start = FindLineStart(GLX::GetText(*this, Key32()).GetView(), line);
  if (start >= 0) {
    GLX::EditableTextState& state = RetrieveState(*this);
    state.caret = static_cast<unsigned int>(start);
    // Drops the selection an earlier Reveal may have left, which would otherwise stay while the
    // caret moves away.
    state.selectionStart = 0;
    state.selectionLength = 0;
  }
  Realign();
}

bool TextEditor::OnMessage(GLX::Object& source, GLX::Msg& msg) {
  if (msg.GetID() == GLX::MsgID::kTransaction) {
    // Every phase re-encodes the whole text; the buffer only grows.
    CString encoded;
    EncodeUTF8(GLX::GetText(*this, Key32()).GetView(), encoded);
    const unsigned int length = encoded.GetSize();
    // A longer text gives the old bytes back first and takes exactly what it needs.
    if (length > mContent.GetCapacity()) Array<unsigned char>().Swap(mContent);
    mContent.SetSizeForOverwrite(length);
    if (length) std::memcpy(mContent.GetData(), encoded.GetData(), length);
    return true;
  }
  if (GLX::IsKey(msg, GLX::MsgID::kKeyDown) == System::kKeyS) {
    const unsigned char modifiers = ModifiersOf(msg);
    if ((modifiers & System::kModifierCommand) && !(modifiers & System::kModifierShift)) {
      // The owner can read GetContent at once, since every transaction has already brought the
      // bytes up to date. S alone and Command+Shift+S go on to the base class.
      GLX::Event::Emit(*this, kSave, Data::Dynamic());
      return true;
    }
  }
  return GLX::Object::OnMessage(source, msg);
}

void TextEditor::OnSetLayout(Vantor::Object&, LayoutFn& accommodate, LayoutFn& align) {
  const GLX::Detail::LayoutPair standard = GLX::Detail::GetStandardLayout(static_cast<unsigned char>(ApplyStyle()));
  accommodate = standard.accommodate;
  // Kept because Align replaces the standard function and has to call it afterwards.
  mStandardAlign = standard.align;
  align = &TextEditor::Align;
}

void TextEditor::UpdateMark() {
  const Address address = Address::Of<System::Graphic>(Key32());
  if (mMarkMode == 0) return OnRemoveObject(address);
  float top = 0, height = 0;
  GetLineBox(mErrorLine, top, height);
  Array<GLX::Point>& points = GLX::Detail::TakePointWorkspace();
  // Grown above and below, the mark covered most of the neighbouring lines.
  const GLX::Rect box{-kMarkOutset, top, GetSize().width + 2 * kMarkOutset, height};
  // Built anew at each pass, as the width or the line's place may have changed. With a width of
  // 300 the box starts at -8 and is 316 wide, so it ends at 308.
  GLX::Detail::MakeFill(points, GLX::Detail::kShapeRectangle, box, nullptr, GLX::kNormal);
  System::Graphic& graphic = GLX::Core::desktop->GetRenderer().CreatePrimitives(
      System::kPrimitiveTriangles, ArrayViewOfType<const GLX::Point>(points.GetData(), points.GetSize()), 0, 1.0f);
  Reference<Vantor::Object> stored(graphic);
  OnStoreObject(address, stored);
}

void TextEditor::Align(GLX::Core::Object& node, Vantor::Object& layoutData) {
  TextEditor& editor = static_cast<TextEditor&>(node);
  editor.UpdateMark();
  if (editor.mStandardAlign) editor.mStandardAlign(node, layoutData);
}

}  // namespace Vantor::IDE
