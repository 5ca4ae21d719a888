#pragma once

#include "framework/core/Object.h"

// The reload pass runs against the GUI toolkit, which lies above this unit.
// The GUI library installs its answers at program start; until then, and in
// a program without it, there is no desktop, the bracket does nothing and
// nothing is a style sheet.

namespace Vantor::IDE {

/// What the IDE's reload pass asks of the GUI toolkit. Main thread.
class GUIAccess {
 public:
  /// Whether the GUI desktop exists; no pass runs without it.
  virtual bool HasDesktop() const noexcept = 0;
  /// The graphics-access bracket around a pass, since reloading may rebuild
  /// graphics; called only while HasDesktop.
  virtual void BeginAccess() = 0;
  virtual void EndAccess() = 0;
  /// Whether object is a style sheet (along its class chain): style sheets
  /// reload themselves, so holding one asks nothing of a client.
  virtual bool IsStyleSheet(const Object& object) const noexcept = 0;

  /// The installed access.
  static GUIAccess& Get() noexcept;
  /// Puts access in place, which must outlive its installation; returns
  /// the one it replaces, for a test to put back.
  static GUIAccess& Install(GUIAccess& access) noexcept;

 protected:
  constexpr GUIAccess() noexcept = default;
  ~GUIAccess() = default;
};

}  // namespace Vantor::IDE
