#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Text.h"

namespace Vantor::GLX {

/// A GUI object that owns its plain text: the text lives inside the label
/// and is filed in the label's bag under (Text, empty key), where the text
/// layers and SetText find it. Its look comes from its style alone.
class Label : public Object {
  VANTOR_OBJECT_CLASS(Label, Object, "GLX::Label")
 public:
  Label(const WStringView& text, Text::Clip clip);
  Label(WString&& text, Text::Clip clip);
  ~Label() override;

  /// Hooks for labels that show a value; a plain label does nothing.
  virtual void OnClearValue();
  virtual void OnSetValue(const WString& value);

  Text& GetText() noexcept { return mText; }
  const Text& GetText() const noexcept { return mText; }

 private:
  void Register(Text::Clip clip);

  Text mText;
};

}  // namespace Vantor::GLX
