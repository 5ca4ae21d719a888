/*
 * Drives a TextEditor through its methods, hand-made key events and refreshes, then reads back its
 * caret state, text, style and recorded draw calls. The fixture makes an editor for each test and
 * counts Save events through a handler, and its helpers fetch the state and behaviour the editor
 * keeps under property keys. The mark is drawn during a refresh, not by SetError, so the drawing
 * tests clear the renderer's calls before the refresh they examine and then look at the last call.
 */
#include "framework/ide/TextEditor.h"

#include "framework/core/Flags.h"
#include "framework/gui/library/EditableTextState.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/TextEditBehaviour.h"
#include "framework/gui/widgets/TextEditCalls.h"
#include "framework/system/KeyCode.h"
#include "framework/system/Services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// The IDE's text widget away from any window: the content follows the text,
// equal bytes change nothing, an error line gets the caret and the mark, and
// Command+S becomes the Save event. The line cases guard a fault of the first
// design, which counted CR breaks that the shown text no longer had, so the
// caret of an error landed past its line.

namespace Vantor::IDE {
namespace {

using Data::Detail::Setter;

Array<unsigned char> Bytes(const std::string& text) {
  Array<unsigned char> bytes;
  bytes.Append(ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(text.data()),
                                                    static_cast<unsigned int>(text.size())));
  return bytes;
}
std::string Text(const Array<unsigned char>& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
}

class TextEditorTest : public GLX::Testing::HeldLibraryTest {
 protected:
  void SetUp() override {
    // The base fixture is set up before the editor is made, and TearDown releases the editor
    // first, so the fixture's editor does not outlive what the base provides.
    HeldLibraryTest::SetUp();
    editor = new (Heap{}) TextEditor();
    // The handler belongs to this one editor. A test that puts a new one in its place, as the
    // caret test does, no longer counts saves.
    editor->SetHandler(TextEditor::kSave, [this](GLX::Object&, GLX::Msg&) {
      ++saves;
      return true;
    });
  }
  void TearDown() override {
    editor = nullptr;
    HeldLibraryTest::TearDown();
  }
  const GLX::EditableTextState* State() { return Setter<GLX::EditableTextState>::Get(*editor, Key32()); }
  // Gives the behaviour stored under kTextEditKey as its concrete type; the cast relies on that
  // key holding a TextEditBehaviour.
  GLX::TextEditBehaviour& Behaviour() {
    auto* behaviour = Setter<GLX::Detail::AbstractBehaviour>::Get(*editor, GLX::kTextEditKey);
    EXPECT_NE(behaviour, nullptr);
    return static_cast<GLX::TextEditBehaviour&>(*behaviour);
  }
  // Hands a key-down event straight to the editor, with no window in between. The result tells
  // whether the editor took the key; false means that it passes on.
  bool Key(System::KeyCode key, unsigned char modifiers) {
    Reference<GLX::Event> msg(new (Heap{}) GLX::Event(GLX::MsgID::kKeyDown));
    Setter<System::KeyCode>::Set(*msg, GLX::Property::kKeycode, key);
    Setter<Flags<std::uint8_t>>::Set(*msg, GLX::Property::kModifiers, Flags<std::uint8_t>(modifiers));
    return editor->OnMessage(*editor, *msg);
  }
  std::string Shown() {
    const WString& text = GLX::GetText(*editor, Key32());
    std::string narrow;
    // The cast keeps ASCII intact, which is what these tests use; it would not carry wider
    // characters over.
    for (wchar_t c : text) narrow += static_cast<char>(c);
    return narrow;
  }

  Reference<TextEditor, false> editor;
  unsigned int saves = 0;
};

TEST_F(TextEditorTest, AnErrorLinePutsTheCaretAtItsStartInTheShownText) {
  struct Case {
    const char* content;
    unsigned int line;
    long caret;  // -1: left where it was
  };
  const Case cases[] = {
      {"a\r\nb\rc\nd", 3, 6},  // four lines: CR LF and a lone CR are one break each
      {"a\r\nb\rc\nd", 1, 2},
      {"a\n", 1, 2},           // the empty line after a last break
      {"a", 1, -1},
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    editor = new (Heap{}) TextEditor();
    editor->SetContent(Bytes(c.content));
    // Moves the caret to 1 first, so that a line which does not exist can be told from a jump to
    // the start: the row with -1 still expects 1, not 0.
    editor->Reveal(1, 0);
    editor->SetError(c.line);
    ASSERT_NE(State(), nullptr);
    EXPECT_EQ(State()->caret, c.caret < 0 ? 1u : static_cast<unsigned int>(c.caret)) << c.content << " " << c.line;
    EXPECT_EQ(State()->selectionLength, 0u);
    EXPECT_TRUE(editor->CheckState(GLX::kSelectedState.key)) << "marked even without the line";
    EXPECT_TRUE(editor->IsMarked());
  }
  editor->SetContent(Bytes("a\r\nb\rc\nd"));
  EXPECT_EQ(Shown(), "a\nb\nc\nd");
}

TEST_F(TextEditorTest, EqualBytesChangeNothingAndOtherBytesSwap) {
  editor->SetContent(Bytes("one\ntwo"));
  GLX::TextEditBehaviour& behaviour = Behaviour();
  // Position 4 is the start of the second line, just after the break, so the x lands in front of
  // "two".
  behaviour.SetCaret(4, false);
  behaviour.Insert(WString(L"x"));
  EXPECT_EQ(Text(editor->GetContent()), "one\nxtwo") << "the content follows the edit";
  const unsigned int steps = behaviour.GetNumItem();
  // A caret at 2 with 3 characters selected differs from where the insertion left it, so finding
  // both again shows that equal bytes did not reset the editing state.
  editor->Reveal(2, 3);

  Array<unsigned char> same = Bytes("one\nxtwo");
  // std::move is only a cast, so what the array holds afterwards is up to SetContent. That is why
  // same and other are read again after their calls.
  editor->SetContent(std::move(same));
  EXPECT_EQ(Text(same), "one\nxtwo") << "the argument is untouched";
  EXPECT_EQ(State()->caret, 2u);
  EXPECT_EQ(State()->selectionLength, 3u);
  EXPECT_EQ(behaviour.GetNumItem(), steps);

  Array<unsigned char> other = Bytes("three");
  editor->SetContent(std::move(other));
  EXPECT_EQ(Text(other), "one\nxtwo") << "the previous content comes back";
  EXPECT_EQ(Text(editor->GetContent()), "three");
  EXPECT_EQ(Shown(), "three");
  EXPECT_TRUE(editor->CheckState(GLX::kUsed.key));

  // A text past the buffer's capacity takes exactly what it needs.
  behaviour.SetCaret(5, false);
  // The behaviour was fetched before the content was swapped and still edits the new text. The 5
  // characters of "three" and 40 inserted ones make the 45 bytes expected below.
  behaviour.Insert(WString(L"0123456789012345678901234567890123456789"));
  EXPECT_EQ(editor->GetContent().GetSize(), 45u);
  EXPECT_EQ(editor->GetContent().GetCapacity(), 45u);
}

TEST_F(TextEditorTest, CommandSRaisesSaveAndOtherCombinationsPassOn) {
  struct Case {
    System::KeyCode key;
    unsigned char modifiers;
    bool saved;
  };
  // The modifiers must be exactly Command: adding Shift stops the save just as leaving Command out
  // does.
  const Case cases[] = {
      {System::kKeyS, System::kModifierCommand, true},
      {System::kKeyS, System::kModifierCommand | System::kModifierShift, false},
      {System::kKeyS, System::kModifierControl, false},  // Super on the X server
      {System::kKeyS, 0, false},
      {System::kKeyD, System::kModifierCommand, false},
  };
  for (const Case& c : cases) {
    const unsigned int before = saves;
    EXPECT_EQ(Key(c.key, c.modifiers), c.saved) << int(c.modifiers);
    // The counter runs on across the rows, so each row is judged by the difference.
    EXPECT_EQ(saves - before, c.saved ? 1u : 0u) << int(c.modifiers);
  }
}

/// Answers the line call with a fixed box, before the text-edit behaviour (a lower key).
class FixedLine final : public GLX::Detail::AbstractBehaviour {
 public:
  explicit FixedLine(GLX::Object& target) : AbstractBehaviour(Key32(1u), target) {}
  bool OnMessage(GLX::Object&, GLX::Msg&) override { return false; }
  Vantor::Object& operator()(Key32 key, Vantor::Object& argument) override {
    // Other keys and argument types go to the base class; the type test is also what makes the
    // cast below valid.
    if (key != GLX::kLineCall || !argument.IsA<GLX::LineCallState>()) return AbstractBehaviour::operator()(key, argument);
    auto& call = static_cast<GLX::LineCallState&>(argument);
    call.top = 20;
    call.height = 16;
    call.answered = true;
    return argument;
  }
};

/// The points' bounding box: left, top, width, height.
std::vector<float> Span(const std::vector<GLX::Point>& points) {
  // The bounds start far outside the coordinates used here, so the first point replaces them. An
  // empty list would give a width of about -2e9.
  float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
  for (const GLX::Point& point : points) {
    left = std::min(left, point.x);
    right = std::max(right, point.x);
    top = std::min(top, point.y);
    bottom = std::max(bottom, point.y);
  }
  return {left, top, right - left, bottom - top};
}

// Grown by 8 above and below, the mark of a line 10 to 16 high covered most
// of the lines on either side of it.
TEST_F(TextEditorTest, TheMarkIsTheErrorLinesRowsAcrossTheWidth) {
  new (Heap{}) FixedLine(*editor);
  editor->SetContent(Bytes("a\nb"));
  editor->SetError(1);
  GLX::Core::Object::Internal::Refresh(*editor);
  editor->SetSize(GLX::Size{400, 100});
  // The first refresh may have drawn the mark at the old size. Clearing here means that back()
  // comes from the refresh after the resize.
  renderer.calls.clear();
  editor->Realign();
  GLX::Core::Object::Internal::Refresh(*editor);
  ASSERT_EQ(editor->GetSize().width, 400.0f);
  ASSERT_FALSE(renderer.calls.empty());
  // Top 20 and height 16 are FixedLine's answer unchanged; the margin of 8 is added at the left
  // and right alone, so the width is 400 + 8 + 8 = 416.
  EXPECT_EQ(Span(renderer.calls.back().points), (std::vector<float>{-8, 20, 416, 16}));
}

TEST_F(TextEditorTest, TheMarkSpansTheLineAcrossTheWidth) {
  editor->SetContent(Bytes("a\nb"));
  editor->SetSize(GLX::Size{400, 50});
  editor->SetError(1);
  renderer.calls.clear();
  GLX::Core::Object::Internal::Refresh(*editor);
  // The mark's graphic is kept on the editor under the default key. Comparing it with the graphic
  // of the last call proves that this call drew the mark.
  const System::Graphic* mark = Setter<System::Graphic>::Get(*editor, Key32());
  ASSERT_NE(mark, nullptr);
  ASSERT_FALSE(renderer.calls.empty());
  const auto& call = renderer.calls.back();
  EXPECT_EQ(call.graphic, mark);
  EXPECT_EQ(call.kind, System::kPrimitiveTriangles);
  EXPECT_EQ(call.options, 0u);
  ASSERT_FALSE(call.points.empty());
  float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
  for (const GLX::Point& point : call.points) {
    left = std::min(left, point.x);
    right = std::max(right, point.x);
    top = std::min(top, point.y);
    bottom = std::max(bottom, point.y);
  }
  // No text layer measures the line here: its box is 0 high at 0.
  EXPECT_EQ(left, -8.0f);
  EXPECT_EQ(right, editor->GetSize().width + 8.0f);
  EXPECT_EQ(top, 0.0f);
  EXPECT_EQ(bottom, 0.0f);

  editor->ClearContent();
  EXPECT_TRUE(editor->CheckState(GLX::kSelectedState.key)) << "the state stays after ClearContent";
  GLX::Core::Object::Internal::Refresh(*editor);
  EXPECT_EQ(Setter<System::Graphic>::Get(*editor, Key32()), nullptr) << "the mark goes at the next align";
  editor->SetError(0);
  editor->ClearError();
  EXPECT_FALSE(editor->CheckState(GLX::kSelectedState.key));
  EXPECT_FALSE(editor->IsMarked());
}

TEST_F(TextEditorTest, ADisabledEditorIsFadedAndLetsTheMousePass) {
  editor->Enable(false);
  // The two flags trade places: 0x100 alone while disabled, 1 alone once enabled again.
  EXPECT_EQ(editor->MouseEnabled(), 0x100u) << "take-self off, block-children on";
  const GLX::Detail::CStyle& faded = editor->SearchMod(Key32());
  EXPECT_FLOAT_EQ(faded.GetBlock().opacity, TextEditor::kDisabledOpacity);
  EXPECT_EQ(faded.GetBlock().render, GLX::Detail::CStyle::kRenderFalse);
  editor->Enable(true);
  EXPECT_EQ(editor->MouseEnabled(), 1u);
  // Compares addresses and does not read the faded style, which may no longer exist at this point.
  EXPECT_NE(&editor->SearchMod(Key32()), &faded) << "the modifier is gone";
}

}  // namespace
}  // namespace Vantor::IDE
