#pragma once

#include "framework/gui/library/Text.h"

namespace Vantor::GLX {

/// A text of several lines, broken by line feeds only: both SetValue forms
/// drop every carriage return (a CR LF pair keeps its line feed). Code that
/// lays texts out by lines tests for this class (IsA<MultiLineText>).
class MultiLineText : public Text {
  VANTOR_OBJECT_CLASS(MultiLineText, Text, "MultiLineText")
 public:
  /// A copy of value without its carriage returns.
  void SetValue(const WString& value) override;
  /// value's characters without their carriage returns; value gets the old
  /// ones (its own carriage returns are gone from it too).
  void SetValue(WString&& value) override;
};

}  // namespace Vantor::GLX
