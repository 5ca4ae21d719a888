#pragma once

#include "framework/core/Array.h"
#include "framework/core/Object.h"

namespace Vantor::GLX {

/// A text an object shows: a wide string with the way it is cut when it does
/// not fit. Objects keep theirs in their property bag under a key (SetText);
/// the text layers draw it. A new text is empty, with room for 16
/// characters, and not cut.
class Text : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Text, Vantor::Object, "Text")
 public:
  /// How a text too wide for its box is shortened.
  enum Clip : unsigned char {
    kClipNone = 0,
    /// Cut at the end.
    kClipRight = 1,
    /// Cut at the start.
    kClipLeft = 2,
    /// Leading folders of a path dropped.
    kClipPath = 3,
    /// Wrapped at spaces.
    kClipWrap = 4
  };

  /// A copy of value.
  virtual void SetValue(const WString& value);
  /// Takes value's characters; value gets the old ones.
  virtual void SetValue(WString&& value);

  const WString& GetValue() const noexcept { return mValue; }
  Clip GetClip() const noexcept { return mClip; }
  void SetClip(Clip clip) noexcept { mClip = clip; }

 protected:
  WString mValue;
  Clip mClip = kClipNone;
};

}  // namespace Vantor::GLX
