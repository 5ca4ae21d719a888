#include "framework/gui/library/EditableTextState.h"

#include "framework/gui/library/MultiLineText.h"

namespace Vantor::GLX {

EditableTextState::EditableTextState(Text& edited) noexcept : text(edited), multiLine(edited.IsA<MultiLineText>()) {}

}  // namespace Vantor::GLX
