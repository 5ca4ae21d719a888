#pragma once

#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/Renderer.h"

namespace Vantor::GLX::Detail {

/// The shared renderer of objects of type Node that draw themselves and lay
/// out nothing through their renderer: no background, OnDraw calls the
/// node's Draw with the matrix.
template <class Node>
class SelfDrawnRenderer final : public Core::Renderer {
 public:
  Core::BackgroundColour GetBackgroundColour() const override { return {}; }
  void OnAccommodate(Core::Object&, Vantor::Object&) override {}
  void OnAlign(Core::Object&, Vantor::Object&) override {}
  void OnDraw(Core::Matrix& matrix, Core::Object& node, bool) override { static_cast<Node&>(node).Draw(matrix); }
};

}  // namespace Vantor::GLX::Detail
