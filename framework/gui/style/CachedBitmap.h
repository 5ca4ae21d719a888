#pragma once

#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"
#include "framework/system/Canvas.h"
#include "framework/system/Geometry.h"
#include "framework/system/Graphic.h"

namespace Vantor::GLX::Detail {

/// The off-screen cache of one object's drawing: the bitmap canvas, the
/// graphic that draws it back and the size the canvas was given.
/// It lives in the drawn object's property bag, never attached to a tree,
/// so that a renderer rebuilt after a style or state change finds the
/// canvas and texture of its predecessor.
class CachedBitmap final : public GLX::Object {
  VANTOR_OBJECT_CLASS(CachedBitmap, GLX::Object, "GLX::Detail::CachedBitmap")
 public:
  /// size while the object is too large to cache: no size fits it, so the
  /// next check that finds one sizes the canvas again.
  static constexpr System::Size<int> kUncached{-1, -1};

  /// The cache under key in object's bag, made empty and stored there when
  /// there is none.
  static CachedBitmap& Aquire(GLX::Object& object, Key32 key);
  /// The caches alive, each an object drawn through one (the IDE counts
  /// them). Main thread, as the drawing.
  static unsigned int GetLiveCount() noexcept { return st_live; }

  CachedBitmap() noexcept { ++st_live; }
  ~CachedBitmap() override { --st_live; }

  /// Whether the canvas holds the drawing: false while the object is too
  /// large to cache.
  bool IsSized() const noexcept { return size.width >= 0; }
  /// False until the first check makes the canvas.
  bool HasCanvas() const noexcept { return canvas.Get() != Vantor::Detail::NullInstance<System::Canvas>::instance; }

  // Declared canvas first: the graphic, which holds the bitmap too, ends first.
  Reference<System::Canvas> canvas{*Vantor::Detail::NullInstance<System::Canvas>::instance};
  Reference<System::Graphic> graphic{*Vantor::Detail::NullInstance<System::Graphic>::instance};
  /// In points, as last given to the canvas.
  System::Size<int> size{0, 0};
  /// Whether the canvas holds the object's picture: false until it is first
  /// drawn, and again once the canvas is resized.
  bool holdsPicture = false;

 private:
  static unsigned int st_live;
};

}  // namespace Vantor::GLX::Detail
