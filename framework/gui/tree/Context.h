#pragma once

namespace Vantor::GLX::Core {

/// The graphics access scope: every entry point that may create, draw or
/// release graphics opens one around its work. Scopes nest and only count;
/// the outermost one retains the desktop's renderer and calls its
/// BeginAccess, and its end calls EndAccess and releases it. Main thread.
class Context {
 public:
  Context() { Enter(); }
  ~Context() { Leave(); }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  /// The scope's two halves, for a start-up that opens access in one call
  /// and closes it in another.
  static void Enter();
  static void Leave();

  /// The nesting count.
  static unsigned int st_count;
};

}  // namespace Vantor::GLX::Core
