#pragma once

#include "framework/core/Key.h"
#include "framework/gui/library/ViewPort.h"

namespace Vantor::GLX {

class Style;
class TextEditBehaviour;

/// The content property that shows one black circle per character.
inline constexpr Key32 kTextMask{"text-mask"};

/// A text field: a plain view port (never zoomed) whose content holds the
/// edited text under the empty key (a MultiLineText when multi-line, which
/// keeps line feeds only), its editing state and the text-editing behaviour.
/// A multi-line content flows in y, so the wheel scrolls its lines; a
/// single-line one flows in x and the wheel scrolls along it. Focusing the
/// field focuses the content. Its style only styles the content, with the
/// style's "content" child. Named calls the field leaves go to the content's
/// behaviours.
class TextEdit : public ViewPort {
  VANTOR_OBJECT_CLASS(TextEdit, ViewPort, "TextEdit")
 public:
  explicit TextEdit(bool multiLine);

  /// The text-editing behaviour the content carries now: a later one made on
  /// the content replaces the first, and one discarded is made again, over
  /// the same text and state.
  TextEditBehaviour& GetBehaviour();

  Vantor::Object& operator()(Key32 key, Vantor::Object& argument) override;
  void OnSetStyle(const Style& style) override;
};

/// Shows the text as circles (enable) or as it is, and measures it again.
void EnableMask(TextEdit& edit, bool enable);

}  // namespace Vantor::GLX
