#pragma once

#include "framework/core/Array.h"
#include "framework/core/Key.h"
#include "framework/gui/library/Object.h"

namespace Vantor::IDE {

/// The IDE's source-text widget: one text file as editable multi-line text,
/// its UTF-8 bytes following every edit, the line of a reported error marked
/// and the save shortcut raised as a kSave event for the owner. The Builder's
/// text page holds one as the content of a view port styled "TextEditor",
/// hands it the file's bytes (SetContent), its errors (SetError) and search
/// hits (Reveal), and reads GetContent back when it saves. Tab indents (the
/// text-edit behaviour's tab switch is on). Main thread only.
///
/// Line breaks: the shown text keeps line feeds only, so CR LF and a lone CR
/// become LF as the content is set; line and caret indices count in the
/// shown text, and what is saved back has LF breaks.
///
/// The error mark is a graphic in the bag under the empty key, built at each
/// align pass while a line is marked: the line's own rows, across the whole
/// width and 8 past either side. The style draws it in the "selected" state.
class TextEditor final : public GLX::Object {
  VANTOR_OBJECT_CLASS(TextEditor, GLX::Object, "IDE::TextEditor")
 public:
  /// The event raised on Command+S.
  static constexpr Key32 kSave{"Save"};
  /// The mark's reach past the text's left and right, and the margin an error line is revealed with.
  static constexpr float kMarkOutset = 8;
  static constexpr float kRevealMargin = 32;
  /// The opacity of a disabled editor.
  static constexpr float kDisabledOpacity = 0.4f;

  TextEditor();
  ~TextEditor() override;

  /// Disabled: 40 % opaque, and it and its children transparent to the mouse.
  void Enable(bool enabled);
  /// No content, an empty text, no mark; the "selected" state stays.
  void ClearContent();
  /// Shows bytes (UTF-8). Bytes equal to the content change nothing; else
  /// the arrays swap, so bytes receives the previous content.
  void SetContent(Array<unsigned char>&& bytes);
  /// The UTF-8 bytes of the text.
  const Array<unsigned char>& GetContent() const noexcept { return mContent; }
  /// No mark, and the "selected" state cleared.
  void ClearError();
  /// Selects length characters at position and scrolls the caret into view.
  void Reveal(unsigned int position, unsigned int length);
  /// Marks line (from 0), reveals it in the enclosing view port and puts the
  /// caret at its start; a line the text does not have leaves the caret.
  void SetError(unsigned int line);
  bool IsMarked() const noexcept { return mMarkMode != 0; }
  unsigned int GetErrorLine() const noexcept { return mErrorLine; }

  /// The content follows every value transaction; Command+S without Shift raises kSave.
  bool OnMessage(GLX::Object& source, GLX::Msg& msg) override;
  /// The standard layout, with the mark built before the standard align.
  void OnSetLayout(Vantor::Object& layoutData, LayoutFn& accommodate, LayoutFn& align) override;

  /// The index of the first character of line in text, or -1 when text has no such line.
  static long FindLineStart(WStringView text, unsigned int line);
  /// text with CR LF and lone CR turned into LF.
  static Array<unsigned char> ToLineFeeds(ArrayViewOfType<const unsigned char> text);

 private:
  static void Align(GLX::Core::Object& node, Vantor::Object& layoutData);
  /// The top and height of line, both 0 before the text is laid out.
  void GetLineBox(unsigned int line, float& top, float& height);
  void UpdateMark();

  LayoutFn mStandardAlign = nullptr;
  Array<unsigned char> mContent;
  unsigned short mErrorLine = 0;
  short mMarkMode = 0;
};

}  // namespace Vantor::IDE
