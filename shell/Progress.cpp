/*
 * Animates a busy indicator by building its graphic again on each clock call, and places it in
 * overlays. Attaching to a window sets the start phase, and OnClock then draws at that phase
 * before moving it on. ShowProgressOverlay looks for an indicator by its ID first, so repeated
 * calls change the text and leave the animation running.
 */
#include "shell/Progress.h"

#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Overlay.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/system/primitives/Clock.h"
#include "shell/LogoVector.h"

#include <cmath>

namespace ORV {

using namespace Vantor;
using Data::Detail::Setter;

namespace {

constexpr Key32 kLogoStyle{"Logo"};
constexpr double kTurnsPerMillisecond = 0.001;
/// The start phases lie in the first half turn.
constexpr float kStartSpread = 0.5f;

// The fallback for a style without a "Logo" child.
GLX::Style& NullStyle() { return *Vantor::Detail::NullInstance<GLX::Style>::instance; }

/// The overlay's indicator, or null.
GLX::Object* FindIndicator(GLX::Object& overlay) {
  for (GLX::Core::Object* child = overlay.GetLast(); child; child = child->GetPrevious())
    if (static_cast<GLX::Object&>(*child).GetID() == Progress::kID) return static_cast<GLX::Object*>(child);
  return nullptr;
}

}  // namespace

Progress::Progress(const GLX::Style& style, WStringView text) {
  SetID(kID);
  GLX::SetBounds(*this, Key32(), kLogoSize, GLX::kLarge);
  GLX::SetText(*this, WString(text), Key32());
  SetStyle(style);
  EnableOnAttachDetachWindow(true);
  EnableOnClock(true);
}

Progress::~Progress() = default;

void Progress::OnAttachWindow() {
  const double turns = System::GetHighResTime() * kTurnsPerMillisecond;
  // The whole turns are taken off in double, before the cast, so a large clock value keeps its
  // fraction. At 12750 ms, 12.75 turns leave 0.75, which gives a phase of 0.375.
  mPhase = static_cast<float>(turns - std::floor(turns)) * kStartSpread;
}

void Progress::OnClock(float seconds) {
  System::Graphic& logo = CreateLogoVector(GLX::Core::desktop->GetRenderer(), kLogoSize, mPhase);
  Setter<System::Graphic>::Set(*this, Key32(), logo);
  // A frame of 0.02 s adds 0.01 turns. The phase is not wrapped, so CreateLogoVector also gets
  // values above 1.
  mPhase += kSpeed * seconds;
  Redraw();
  Realign();
}

Progress& CreateProgress(const GLX::Style& style, WStringView text) {
  return *new (Vantor::Heap{}) Progress(style, text);
}

GLX::Object& ShowProgressOverlay(GLX::Object& target, WStringView text, const GLX::Style& style, Key32 key) {
  GLX::Object& overlay = GLX::AquireOverlay(target, key, true, true);
  overlay.SetStyle(style);
  if (GLX::Object* indicator = FindIndicator(overlay)) {
    GLX::SetText(*indicator, WString(text), Key32());
    return overlay;
  }
  Progress& made = CreateProgress(const_cast<GLX::Style&>(style).QueryChildByID(kLogoStyle, NullStyle()), text);
  made.SetAlignment(GLX::kPositioningFloat, GLX::kOrientationCenter, GLX::kOrientationCenter);
  // From here the overlay holds the indicator, and FindIndicator can find it on the next call.
  made.SetParent(overlay);
  return overlay;
}

}  // namespace ORV
