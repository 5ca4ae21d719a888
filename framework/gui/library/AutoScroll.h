#pragma once

#include "framework/core/Object.h"
#include "framework/gui/library/ClockListener.h"
#include "framework/gui/library/ViewPortPrivate.h"

namespace Vantor::GLX {

/// A view port's edge auto-scroll, kept in its bag while it runs: what a
/// step scrolls, the edge zone the pointer was last found in and the time to
/// the next step. On the desktop's clock from construction to destruction:
/// 0.75 s after the pointer comes within 48 pixels of an edge along which
/// there is more content, and every 0.75 s after, the view port scrolls a
/// step that way.
class ViewPort::Private::AutoScroll final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(AutoScroll, Vantor::Object, "GLX::ViewPort::Private::AutoScroll")
 public:
  /// Width of the edge zones, in pixels.
  static constexpr float kSensitivity = 48;
  /// Seconds between steps.
  static constexpr float kInterval = 0.75f;
  /// The zone before the first look: none yet (4 is the middle).
  static constexpr unsigned char kNoZone = 9;

  AutoScroll(ViewPort& viewPort, float step, bool always);

  /// One tick of seconds: the zone under the pointer, and a step when due.
  void OnClock(float seconds);

  ViewPort& viewPort;
  /// The share of the view range one step moves.
  float step;
  /// The edge zone as an alignment: 1 top, 3 left, 5 right, 7 bottom, 4 none.
  unsigned char zone = kNoZone;
  float countdown = 0;
  /// Also while the pointer is outside the view port.
  bool always;

 private:
  /// The zone the pointer is in now.
  unsigned char FindZone() const;
  void Step() const;

  Detail::ClockListener mClock;
};

}  // namespace Vantor::GLX
