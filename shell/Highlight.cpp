/*
 * Runs one opacity pulse by keeping an overlay object on top of a target's rectangle. OnBegin
 * places the overlay in the window's foreground and makes it invisible, each OnClock then moves it
 * to where the target is now and sets the opacity for the elapsed time, and End takes it out
 * again. The peak is read from the style once, at construction.
 */
#include "shell/Highlight.h"

#include "framework/core/Conversions.h"
#include "framework/core/NullInstance.h"
#include "framework/core/ObjectOf.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/widgets/Window.h"

#include <cmath>
#include <numbers>

namespace ORV {

using namespace Vantor;

namespace {

constexpr Key32 kOpacityKey{"opacity"};
/// Keeps a zero duration from dividing by zero.
constexpr float kDurationBias = 0.00001f;
constexpr CStringView kDefaultOpacity{"0.075f", 6};

// Null when the style has nothing under key or holds a value of another type; otherwise a pointer
// into the found object, not a copy.
template <class T>
const T* Find(const GLX::Style& style, Key32 key) {
  Vantor::Object* found = nullptr;
  const_cast<GLX::Style&>(style).OnQueryObject(Address::Of<ObjectOf<T>>(key), found);
  return found && found->IsA<ObjectOf<T>>() ? &static_cast<ObjectOf<T>*>(found)->GetValue() : nullptr;
}

/// The style's opacity as the sheet wrote it, a number or a text.
float ReadOpacity(const GLX::Style& style) {
  // An empty array counts as absent and falls through to the text form.
  if (const Array<float>* number = Find<Array<float>>(style, kOpacityKey); number && number->GetSize())
    return (*number)[0];
  if (const CString* text = Find<CString>(style, kOpacityKey))
    return ToFloat(CStringView(text->GetData(), text->GetSize()));
  return ToFloat(kDefaultOpacity);
}

}  // namespace

Highlight::Highlight(GLX::Object& target, const GLX::Style& style, float duration)
    : mTarget(static_cast<GLX::Core::Object&>(target)),
      mRate(1.0f / (duration + kDurationBias)),
      mMaximum(ReadOpacity(style)) {
  mHighlight.SetStyle(style);
  mHighlight.EnableMouse(false, false);
}

Highlight::~Highlight() { mHighlight.Detach(); }

// With maximum 0.075: p = 0 gives cos(-pi) = -1 and so 0, p = 0.25 gives 0.0375, p = 0.5 gives
// 0.075, and p = 1 is back at 0.
float Highlight::Pulse(float maximum, float p) noexcept {
  const float pi = std::numbers::pi_v<float>;
  return maximum * (1 + std::cos(2 * pi * p - pi)) / 2;
}

void Highlight::OnBegin() {
  GLX::Core::Object& target = *mTarget;
  if (target.HasWindow() && target.GetWindow().IsA<GLX::Window>()) {
    GLX::Object& foreground = static_cast<GLX::Window&>(target.GetWindow()).GetForeground();
    mHighlight.SetAlignment(GLX::kPositioningAbsolute, GLX::kOrientationFit, GLX::kOrientationFit);
    mHighlight.SetParent(foreground);
    mHighlight.SendBottom();
  }
  mElapsed = 0;
  // Invisible until the first tick, so the overlay does not flash at the style's own opacity.
  GLX::SetOpacity(mHighlight, Key32(), 0, GLX::Detail::CStyle::kRenderFalse);
}

bool Highlight::OnClock(float seconds) {
  GLX::Core::Object& target = *mTarget;
  if (!target.HasWindow()) return End();
  const GLX::Rect rect = GLX::GetAbsRect(static_cast<GLX::Object&>(target));
  mHighlight.SetPosition(GLX::Point{rect.x, rect.y});
  const GLX::Size size{rect.width, rect.height};
  GLX::SetBounds(mHighlight, Key32(), size, GLX::kLarge);
  mElapsed += seconds;
  const float p = mElapsed * mRate;
  // Checked before the opacity is set: past p = 1 the cosine would start to rise again.
  if (p > 1) return End();
  GLX::SetOpacity(mHighlight, Key32(), Pulse(mMaximum, p), GLX::Detail::CStyle::kRenderFalse);
  return true;
}

void Highlight::OnSkip() { GLX::ClearOpacity(mHighlight, Key32()); }

bool Highlight::End() {
  mHighlight.Detach();
  return false;
}

Highlight& CreateHighlight(GLX::Object& target, const GLX::Style& style, float duration) {
  return *new (Heap{}) Highlight(target, style, duration);
}

}  // namespace ORV
