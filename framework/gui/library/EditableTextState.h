#pragma once

#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Text.h"

namespace Vantor::GLX {

/// The state of one text being edited, kept in the edited object's property
/// bag under the empty key: the text, where the caret is and what is
/// selected. The text-edit layer draws from it; the text-editing behaviour
/// changes it. Positions are character indices.
class EditableTextState : public Vantor::Object {
  VANTOR_OBJECT_CLASS(EditableTextState, Vantor::Object, "GLX::EditableTextState")
 public:
  /// Over the null text.
  EditableTextState() noexcept : EditableTextState(*Vantor::Detail::NullInstance<Text>::instance) {}
  /// Over text, multi-line when it is a MultiLineText.
  explicit EditableTextState(Text& text) noexcept;

  Reference<Text> text;
  unsigned char multiLine = 0;
  unsigned char caretShown = 0;
  /// 32-bit: a paste past 65535 characters must not wrap them.
  unsigned int caret = 0;
  unsigned int selectionStart = 0;
  unsigned int selectionLength = 0;
  unsigned int reserved = 0;
};

}  // namespace Vantor::GLX
