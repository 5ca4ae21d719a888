#include "framework/gui/render/Workspaces.h"

#include "framework/core/Assert.h"
#include "framework/system/RefillableGraphic.h"

#include <new>

namespace Vantor::GLX::Detail {

namespace {

struct Scratch {
  Array<Point> points[4];
  Array<System::ColouredPoint> colours[4];
  Array<int> indices;
  Array<Point> line;
};

/// Static room for the arrays, built and ended by the library, so that the
/// workspace pointers are fixed before any array exists.
union ScratchBlock {
  constexpr ScratchBlock() noexcept : none() {}
  ~ScratchBlock() {}
  unsigned char none;
  Scratch scratch;
};

constinit ScratchBlock gBlock;
constinit bool gCreated = false;
constinit System::Renderer* gRenderer = nullptr;
constinit float gDensity = 1.0f;

}  // namespace

constinit Array<Point>* const gPointWorkspace = gBlock.scratch.points;
constinit unsigned int gPointWorkspaceCounter = 0;
constinit Array<System::ColouredPoint>* const gColourPointWorkspace = gBlock.scratch.colours;
constinit unsigned int gColourPointWorkspaceCounter = 0;

void InitGeometry(System::Renderer& renderer, unsigned int maxDensity) noexcept {
  gRenderer = &renderer;
  gDensity = static_cast<float>(maxDensity);
}

void CreateWorkspaces() {
  VANTOR_ASSERT(!gCreated);
  ::new (static_cast<void*>(&gBlock.scratch)) Scratch();
  gCreated = true;
  gPointWorkspaceCounter = 0;
  gColourPointWorkspaceCounter = 0;
}

void DestroyWorkspaces() noexcept {
  if (!gCreated) return;
  gBlock.scratch.~Scratch();
  gCreated = false;
  gRenderer = nullptr;
}

System::Renderer& GetGeometryRenderer() noexcept {
  return gRenderer ? *gRenderer : *Vantor::Detail::NullInstance<System::Renderer>::instance;
}

float GetDensityFactor() noexcept { return gDensity; }

System::Graphic& CreateTriangles(ArrayViewOfType<const Point> points, bool antialias) {
  return GetGeometryRenderer().CreatePrimitives(System::kPrimitiveTriangles, points, antialias ? 1 : 0, 1.0f);
}

System::Graphic& RefillTriangles(System::Graphic& list, ArrayViewOfType<const Point> points, bool antialias) {
  auto* refillable = dynamic_cast<System::RefillableGraphic*>(&list);
  if (refillable && refillable->Refill(points)) return list;
  return CreateTriangles(points, antialias);
}

Array<Point>& TakePointWorkspace() noexcept {
  VANTOR_ASSERT(gCreated);
  Array<Point>& workspace = gPointWorkspace[++gPointWorkspaceCounter & 3];
  workspace.Clear();
  return workspace;
}

Array<System::ColouredPoint>& TakeColourPointWorkspace() noexcept {
  VANTOR_ASSERT(gCreated);
  Array<System::ColouredPoint>& workspace = gColourPointWorkspace[++gColourPointWorkspaceCounter & 3];
  workspace.Clear();
  return workspace;
}

Array<Point>* TakeLineWorkspace() noexcept {
  if (!gCreated) return nullptr;
  gBlock.scratch.line.Clear();
  return &gBlock.scratch.line;
}

Array<int>& GetTriangulationIndices() noexcept {
  VANTOR_ASSERT(gCreated);
  return gBlock.scratch.indices;
}

}  // namespace Vantor::GLX::Detail
