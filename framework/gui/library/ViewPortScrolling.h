#pragma once

#include "framework/core/WeakReference.h"
#include "framework/gui/library/ViewPort.h"

// Moving a view port's view on request or over time: zooms, reveals and
// keeping the whole content in view. Offsets, ranges and spans are in content
// units unless a margin says pixels; axis false is x.

namespace Vantor::GLX {

/// Animates offset and view range of one axis together, linearly over
/// duration, to range widened by margin pixels on both sides (at most the
/// content) starting margin pixels before offset; one SetView per tick.
void Zoom(ViewPort& viewPort, bool axis, float duration, float offset, float range, float margin);
/// Over 0.25 s, shows [start, start + length): zoomed out to it when longer
/// than the view range, else scrolled to it with margin pixels to spare.
void Reveal(ViewPort& viewPort, bool axis, float start, float length, float margin);

/// The view range becomes the max range at once, ending a zoom on its way:
/// all the content shows.
void RevealAll(ViewPort& viewPort);
/// While on, every change of the content's size shows all of it again.
void EnableAutoRevealAll(ViewPort& viewPort, bool enable);
/// Makes target follow source's offset and range on the chosen axes, its
/// content at least as large as source's there. Called both ways, the two
/// follow each other: a view that does not change does not notify.
void SyncViewports(ViewPort& source, ViewPort& target, bool x, bool y);

/// The key target keeps its link to source under: a weak reference, and
/// the listener to source's view.
inline constexpr Key32 kMaster("Master");
class MasterLink final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(MasterLink, Vantor::Object, "GLX::ViewPort::MasterLink")
 public:
  explicit MasterLink(Core::Object& source) noexcept : source(source) {}
  Vantor::Detail::WeakReference<Core::Object> source;
};

namespace Detail {

/// The offset that shows [start, start + length) with margin to spare, the
/// start never leaving the view; offset itself when the span shows already.
/// Clamped to [0, max − range], the lower bound first.
float CalculateReveal(float max, float offset, float range, float start, float length, float margin) noexcept;

}  // namespace Detail

}  // namespace Vantor::GLX
