/*
 * Turns the pointer's place on the waveform into a hit on the engine's slice map, and draws the
 * slice markers from geometry rebuilt at each align. A mouse move stores the hit, from which the
 * cursor, the hover callback and the add-slice preview follow; the preview's fade is then tracked
 * on the clock. The slices are read afresh from the engine for each hit test and each align, so
 * only the hit, the pointer and preview positions and the geometry are kept between calls.
 */
#include "product/editor/SliceMarkers.h"

#include "framework/gui/layers/LayerTransform.h"
#include "framework/gui/library/CStyle.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SharedPrimitives.h"
#include "framework/gui/render/Workspaces.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/Renderer.h"
#include "product/editor/SliceDisplay.h"

#include <cmath>

namespace Kerf {

namespace GLX = Vantor::GLX;
using namespace SliceMarkersPrivate;

namespace {

/// Draws the layer's seven graphics; with kShiftBars also the shift bars.
/// Holds nothing: everything comes from the layer.
template <bool kShiftBars>
class Renderer final : public GLX::Core::Renderer {
 public:
  static Renderer& Get() {
    static Renderer renderer;
    return renderer;
  }

  GLX::Core::BackgroundColour GetBackgroundColour() const override { return {}; }
  void OnAccommodate(GLX::Core::Object&, Vantor::Object&) override {}
  void OnAlign(GLX::Core::Object&, Vantor::Object&) override {}
  // The cast relies on this renderer being set on slice marker layers alone, as the align step
  // does.
  void OnDraw(GLX::Core::Matrix& matrix, GLX::Core::Object& node, bool) override {
    const SliceMarkers& markers = static_cast<const SliceMarkers&>(node);
    const Geometry& geometry = markers.GetGeometry();
    const float o = markers.GetPreviewOpacity();
    // The layer's own opacity carries its enter and exit fades: without it
    // the exited layer would stay on screen.
    const float opacity = matrix.opacity;
    // The style's opacity is multiplied into the matrix before the transform is taken from it, so
    // it applies to the strip and the graphics alike.
    matrix.opacity *= markers.GetLayoutData().cstyle->GetBlock().opacity;
    const Vantor::System::Transform transform = GLX::Detail::TransformOf(matrix);
    const Vantor::System::Rect<float>& strip = geometry.strip;
    Vantor::System::Colour stripColour = kStrip.ToColour();
    stripColour.alpha *= o;
    GLX::Detail::kSolidRectangle->Render(
        GLX::Detail::StretchedTransform(matrix, strip.x, strip.y, strip.width, strip.height), stripColour);
    const auto draw = [&](Geometry::Index index, const Vantor::System::Colour& colour) {
      geometry.graphics[index]->Render(transform, colour);
    };
    // Graphics drawn later cover earlier ones, so the order of these calls is the stacking order,
    // with the preview line on top.
    if constexpr (kShiftBars) draw(Geometry::kShiftBars, {1.0f, 1.0f, 1.0f, kShiftBarAlpha});
    draw(Geometry::kGradients, {1.0f, 1.0f, 1.0f, 1.0f});
    draw(Geometry::kStartLines, kStartMarkerShadow.ToColour());
    draw(Geometry::kStartLinesSmooth, {0.0f, 0.0f, 0.0f, 1.0f});
    draw(Geometry::kEndLines, kEndMarker.ToColour());
    draw(Geometry::kHandles, kStartMarker.ToColour());
    draw(Geometry::kPreview, {1.0f, 1.0f, 1.0f, o});
    // The matrix belongs to the caller, so the style's factor must not stay in it.
    matrix.opacity = opacity;
  }
};

}  // namespace

SliceMarkers::SliceMarkers(SliceDisplay& display, HoverCallback hover)
    : mEngine(static_cast<Engine&>(display.GetSelection().GetEngine())),
      mSelection(display.GetSelection()),
      mDisplay(display),
      mHover(hover),
      mSampleView(display.GetSampleDisplay()),
      mWorkspace(Workspace::Aquire()) {
  GLX::SkipExit(mPreview, false);
}

SliceMarkers::~SliceMarkers() = default;

float SliceMarkers::GetPreviewOpacity() const { return GLX::GetOpacity(mPreview, GLX::kEntering); }

// Gestures call this with cursor false while sweeping, to refresh the hit and leave the pointer's
// shape alone. The x kept here is also where a new slice is looked for.
void SliceMarkers::ProcessMouseOver(bool cursor) {
  const Vantor::GLX::ViewPort::View& view = mSampleView.GetView();
  const GLX::Point mouse = GLX::GetMousePosition(*this);
  Pointer pointer;
  pointer.x = mouse.x;
  pointer.sx = view.GetPixelSize().width;
  pointer.sy = view.GetPixelSize().height;
  pointer.height = const_cast<Vantor::GLX::ViewPort::View&>(view).GetMaxRange().height;
  // The waveform's y axis points up: the zones count from the top all the same.
  pointer.y = view.GetInversion().y ? pointer.height - mouse.y : mouse.y + view.GetOffset().y;
  pointer.playMode = mPlayMode;
  mPointerX = mouse.x;
  const Engine::SliceMap& map = mEngine->GetSlices();
  const Sampler::Group* focus = static_cast<Sampler::Group*>(mSelection->GetFocusItem());
  mHit = HitTest(map, focus != nullptr ? GetSlice(map, *focus) : nullptr, pointer);
  if (cursor) SetMouseCursor(kCursors[mHit.part]);
}

// Callers may pass a neighbour's index unchecked: with five slices, index 4 plus 1 gives null, and
// so does index 0 minus 1.
Sampler::Group* SliceMarkers::GroupAt(std::int32_t index) const {
  const Engine::SliceMap& map = mEngine->GetSlices();
  if (index < 0 || static_cast<unsigned int>(index) >= map.slices.GetSize()) return nullptr;
  return map.slices[static_cast<unsigned int>(index)].value.group.Get();
}

void SliceMarkers::SendHover(const Sampler::Group& group) {
  if (mHover.Get<0>() != nullptr)
    mHover.Get<1>()(*mHover.Get<0>(), kHoverGroup, reinterpret_cast<std::uintptr_t>(&group));
}

void SliceMarkers::SendHoverCleared() {
  if (mHover.Get<0>() != nullptr) mHover.Get<1>()(*mHover.Get<0>(), kHoverCleared, 0);
}

void SliceMarkers::OnUpdate() {
  mPlayMode = (mEngine->GetMode() & 1u) != 0;
  // The display marks the layer whenever the slices change: the geometry follows.
  Realign();
}

// The display's own markers call this too, then read the part and zone it stored and ignore its
// return value.
GLX::Core::Return SliceMarkers::OnMouseOver(GLX::Core::MouseOver, unsigned char) {
  const float previewBefore = mPreviewX;
  ProcessMouseOver(true);
  if (mHit.part <= kPartTrimEnd) {
    // With index -1 no group is found for a trim part, so no slice is taken as hovered.
    mHit.index = -1;
    GLX::Exit(mPreview, false);
    mPreviewTarget = 0.0f;
    SendHoverCleared();
  } else {
    const bool preview = mHit.part == kPartBody && mHit.zone == kZoneStrip;
    mPreviewTarget = preview ? 1.0f : 0.0f;
    if (preview) {
      GLX::Enter(mPreview, GLX::kEnterFade);
      // Whole pixels keep the position equal for small moves: 103.2 and 103.7 both give 103, so no
      // realign follows.
      mPreviewX = std::floor(mPointerX);
    } else {
      GLX::Exit(mPreview, false);
      mPreviewX = kNoPreview;
    }
    mSampleView.GetOverlay().Show(!preview);
    if (Sampler::Group* group = GroupAt(mHit.index)) SendHover(*group);
  }
  EnableOnClock(true);
  // Of the hover the layer draws only the preview line: crossing a slice or touching a marker changes none of its
  // pixels, and a realign would draw the whole waveform again under its lines.
  if (previewBefore != mPreviewX) Realign();
  return GLX::Core::kReturnTake;
}

void SliceMarkers::OnMouseLeave() {
  Object::OnMouseLeave();
  SendHoverCleared();
  GLX::Exit(mPreview, false);
  mPreviewTarget = 0.0f;
  EnableOnClock(true);
  // Read before the reset below, which would otherwise hide that a preview position has to be
  // cleared from the geometry.
  const bool preview = mPreviewX != kNoPreview;
  mPreviewX = kNoPreview;
  if (mHit.part <= kPartTrimEnd) {
    if (mHit.index == -1) mHit.index = 0;
    mHit.part = kPartBody;
  }
  if (preview) Realign();
}

// A changed opacity is drawn and the clock runs on. Only a step that finds it unchanged and at its
// target stops the clock; unchanged short of the target, it keeps waiting.
void SliceMarkers::OnClock(float) {
  const float opacity = GetPreviewOpacity();
  if (opacity != mPreviewShown) {
    mPreviewShown = opacity;
    Redraw();
    return;
  }
  if (opacity == mPreviewTarget) EnableOnClock(false);
}

// Only the align function is replaced; accommodate stays as it was passed in.
void SliceMarkers::OnSetLayout(Vantor::Object&, LayoutFn&, LayoutFn& align) {
  ApplyStyle();
  align = &SliceMarkers::OnAlign;
}

void SliceMarkers::OnAlign(GLX::Core::Object& node, Vantor::Object&) {
  SliceMarkers& markers = static_cast<SliceMarkers&>(node);
  const Vantor::GLX::ViewPort::View& view = markers.mSampleView.GetView();
  Frame frame;
  frame.sx = view.GetPixelSize().width;
  frame.sy = view.GetPixelSize().height;
  frame.width = markers.GetSize().width;
  frame.height = markers.GetSize().height;
  frame.visible = view.GetViewRange().height;
  frame.previewX = markers.mPreviewX;
  frame.flipped = view.GetInversion().y;
  Layout(markers.mGeometry, *markers.mWorkspace, GLX::Detail::GetGeometryRenderer(), markers.mEngine->GetSlices(),
         frame);
  // Read after the layout has filled the geometry, and chosen again at each align because the
  // shift bars can come or go with the slices.
  if (markers.mGeometry.hasShiftBar)
    markers.SetRenderer(Renderer<true>::Get(), 0);
  else
    markers.SetRenderer(Renderer<false>::Get(), 0);
}

}  // namespace Kerf
