#include "framework/gui/style/StandardRenderer.h"

#include "framework/core/NullInstance.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/Object.h"

namespace Vantor::GLX::Detail {

StandardRenderer::StandardRenderer(const CStyle& style, unsigned int variant) noexcept
    : mKind(kKind), mVariant(variant), mStyle(style) {}

// Another renderer may have taken the slot since: that one stays shared.
StandardRenderer::~StandardRenderer() {
  if (&mStyle->GetSharedRenderer() == this)
    mStyle->SetSharedRenderer(*Vantor::Detail::NullInstance<Core::Renderer>::instance);
}

Core::BackgroundColour StandardRenderer::GetBackgroundColour() const {
  const CStyle::Block& block = mStyle->GetBlock();
  return {block.hasColour != 0, block.colour};
}

void StandardRenderer::DrawChildren(Core::Matrix& matrix, Core::Object& node) const {
  const Point offset = matrix.offset;
  const Scale scale = matrix.scale;
  const float opacity = matrix.opacity;
  const Point& position = node.GetPosition();
  const Scale& own = node.GetScale();
  matrix.offset = {position.x * scale.x + offset.x, position.y * scale.y + offset.y};
  matrix.scale = {scale.x * own.x, scale.y * own.y};
  matrix.opacity = opacity * mStyle->GetBlock().opacity;
  for (Core::Object* child = node.GetLast(); child; child = child->GetPrevious()) {
    child->GetRenderer().OnDraw(matrix, *child, (child->GetDisplayFlags() & Core::Object::kDisplayChanged) != 0);
    child->ClearChanged();
  }
  matrix.offset = offset;
  matrix.scale = scale;
  matrix.opacity = opacity;
}

bool StandardRenderer::IsShared(const Core::Renderer& renderer, unsigned int variant) noexcept {
  if (!renderer.IsA<StandardRenderer>()) return false;
  const auto& standard = static_cast<const StandardRenderer&>(renderer);
  return standard.mKind == kKind && standard.mVariant == variant;
}

}  // namespace Vantor::GLX::Detail
