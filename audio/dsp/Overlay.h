#pragma once

#include "framework/gui/library/Object.h"

namespace DSP::Detail {

/// The sample display's hover layer: a transparent object over the whole
/// display that fades in while the pointer is over the display (or one of
/// its descendants) and out once it leaves, carrying the name label and the
/// channel button with it. Its opacity is the modifier under the empty key.
/// Main thread only.
class Overlay final : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(Overlay, Vantor::GLX::Object, "DSP::Detail::Overlay")
 public:
  /// Opacity units per second of every fade.
  static constexpr float kFadeSpeed = 2.0f;

  Overlay();

  bool IsShown() const noexcept { return mShown; }
  /// Fades in or out; nothing when already so.
  void Show(bool show);
  /// While held the overlay is shown wherever the pointer is; once let go it
  /// fades out at the next frame the pointer is not over the display.
  void Hold(bool held);

  /// Notices the pointer leaving the display.
  void OnClock(float seconds) override;
  /// Fades in at the first hover; never takes the pointer, so what lies under
  /// the overlay stays reachable.
  Vantor::GLX::Core::Return OnMouseOver(Vantor::GLX::Core::MouseOver reason, unsigned char buttons) override;

 private:
  /// Stores the flag, fades towards it and keeps the clock while shown.
  void Change(bool show);

  bool mShown = false;
  bool mHeld = false;
};

}  // namespace DSP::Detail
