#pragma once

#include "framework/core/Object.h"
#include "framework/gui/tree/Geometry.h"

namespace Vantor::GLX::Core {

class Object;
struct Matrix;

/// A renderer's answer to "what colour lies behind this node".
struct BackgroundColour {
  bool set = false;
  Colour colour = kWhite;
};

/// Draws one node and takes part in its layout. The node stores and replaces
/// its renderer; the refresh pass calls OnAccommodate and OnAlign before the
/// node's own layout functions, drawing calls OnDraw.
class Renderer : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Renderer, Vantor::Object, "GLX::Core::Renderer")
 public:
  /// Asked by the lookup of the colour behind a node, which walks up the
  /// tree until a renderer answers with set true.
  virtual BackgroundColour GetBackgroundColour() const = 0;
  virtual void OnAccommodate(Core::Object& node, Vantor::Object& layoutData) = 0;
  virtual void OnAlign(Core::Object& node, Vantor::Object& layoutData) = 0;
  /// changed is the node's changed-since-drawn display flag.
  virtual void OnDraw(Matrix& matrix, Core::Object& node, bool changed) = 0;
};

/// The null renderer: answers no background and does nothing.
class NullRenderer final : public Renderer {
 public:
  BackgroundColour GetBackgroundColour() const override { return {}; }
  void OnAccommodate(Core::Object&, Vantor::Object&) override {}
  void OnAlign(Core::Object&, Vantor::Object&) override {}
  void OnDraw(Matrix&, Core::Object&, bool) override {}
};

}  // namespace Vantor::GLX::Core
