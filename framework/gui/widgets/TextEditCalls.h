#pragma once

#include "framework/core/Key.h"
#include "framework/gui/library/CallState.h"
#include "framework/gui/tree/Geometry.h"

// The named calls a text-editing behaviour answers besides "Update". Each
// call state carries its arguments in and its answer out; answered stays
// false when the object has no text-edit layer to measure with.

namespace Vantor::GLX {

inline constexpr Key32 kRevealCall{"Reveal"};
inline constexpr Key32 kLineCall{"line"};
inline constexpr Key32 kHighlightCall{"highlight"};
/// Switches Tab between the focus cycle and the text (the code editor's).
inline constexpr Key32 kTabsCall{0x460B7588u};

/// The top and the height of one line, counted from 0.
class LineCallState : public CallState {
  VANTOR_OBJECT_CLASS(LineCallState, CallState, "GLX::LineCallState")
 public:
  explicit LineCallState(unsigned int lineNumber) noexcept : CallState(kLineCall), line(lineNumber) {}

  unsigned int line;
  float top = 0;
  float height = 0;
  bool answered = false;
};

/// The box of the line holding the character at position: x 0, width 1,
/// one line pitch high. unused is there for callers that pass an end.
class HighlightCallState : public CallState {
  VANTOR_OBJECT_CLASS(HighlightCallState, CallState, "GLX::HighlightCallState")
 public:
  HighlightCallState(unsigned int at, unsigned int end) noexcept
      : CallState(kHighlightCall), position(at), unused(end) {}

  unsigned int position;
  unsigned int unused;
  Rect rect{};
  bool answered = false;
};

/// Tab typed into the text (accept) or left to the parents.
class TabsCallState : public CallState {
  VANTOR_OBJECT_CLASS(TabsCallState, CallState, "GLX::TabsCallState")
 public:
  explicit TabsCallState(bool acceptTabs) noexcept : CallState(kTabsCall), accept(acceptTabs) {}

  bool accept;
};

}  // namespace Vantor::GLX
