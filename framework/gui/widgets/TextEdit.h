#pragma once

#include "framework/core/Key.h"
#include "framework/gui/library/Object.h"

namespace Vantor::GLX {

class Style;
class TextEditBehaviour;

/// The content property that shows one black circle per character.
inline constexpr Key32 kTextMask{"text-mask"};

/// A text field: its content object holds the edited text under the empty
/// key (a MultiLineText when multi-line), takes the keyboard focus and
/// carries the text-editing behaviour. The field's own style gives the
/// content its "content" child style. Named calls to the field go to the
/// content's behaviours.
class TextEdit : public Object {
  VANTOR_OBJECT_CLASS(TextEdit, Object, "TextEdit")
 public:
  explicit TextEdit(bool multiLine);

  Object& GetContent() const noexcept { return *mContent; }
  TextEditBehaviour& GetBehaviour() const noexcept { return *mBehaviour; }

  Vantor::Object& operator()(Key32 key, Vantor::Object& argument) override;
  void OnSetStyle(const Style& style) override;

 private:
  Object* mContent;
  TextEditBehaviour* mBehaviour;
};

/// Shows the text as circles (enable) or as it is, and measures it again.
void EnableMask(TextEdit& edit, bool enable);

}  // namespace Vantor::GLX
