#pragma once

namespace Vantor::GLX {

/// The process-wide switch that allows GUI animations, and a scope that sets
/// it for its lifetime and puts the previous value back at its end:
///
///   {
///     AnimationScope still;  // nothing animates while the view is built
///     view = CreateView();
///   }
///
/// Main thread only.
class AnimationScope {
 public:
  explicit AnimationScope(bool enabled = false) noexcept : mSaved(st_enabled) { st_enabled = enabled && mSaved; }
  ~AnimationScope() { st_enabled = mSaved; }
  AnimationScope(const AnimationScope&) = delete;
  AnimationScope& operator=(const AnimationScope&) = delete;

  /// Whether GUI animations may run; on at start-up.
  static inline bool st_enabled = true;

 private:
  bool mSaved;
};

}  // namespace Vantor::GLX
