#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Style.h"

namespace ORV {

/// A busy indicator: the turning emblem (CreateLogoVector), which the style's
/// graphic layer draws from the object's graphic under the empty key, and a
/// text under the empty key for its text layer. It turns once every two
/// seconds from a phase taken from the frame clock when it is attached, and
/// builds its emblem again every frame while attached. Main thread only.
class Progress final : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(Progress, Vantor::GLX::Object, "ORV::Progress")
 public:
  /// The object ID by which an overlay's indicator is found again.
  static constexpr Vantor::Key32 kID{"Progress"};
  /// The emblem's box, also the indicator's smallest size.
  static constexpr Vantor::GLX::Size kLogoSize{192, 192};
  /// Turns per second.
  static constexpr float kSpeed = 0.5f;

  Progress(const Vantor::GLX::Style& style, Vantor::WStringView text);
  ~Progress() override;

  float GetPhase() const noexcept { return mPhase; }

  /// Starts from frac(t / 1000) / 2 turns, t the clock in milliseconds.
  void OnAttachWindow() override;
  /// The emblem at the phase, then the phase moves on by the elapsed time.
  void OnClock(float seconds) override;

 private:
  float mPhase = 0;
};

/// A new indicator styled with style, showing text; nothing holds it yet.
Progress& CreateProgress(const Vantor::GLX::Style& style, Vantor::WStringView text);

/// The modal overlay of target under key, styled with style, with one
/// indicator showing text: the one it holds already takes the new text,
/// else a new one from style's child "Logo" is centred in it. Calling it
/// again is how long work reports its progress; DiscardOverlay with the same
/// key ends it.
Vantor::GLX::Object& ShowProgressOverlay(Vantor::GLX::Object& target, Vantor::WStringView text,
                                         const Vantor::GLX::Style& style, Vantor::Key32 key);

}  // namespace ORV
