#include "audio/timestretch/TransientsView.h"

#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/render/Fill.h"
#include "framework/gui/render/Workspaces.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/Renderer.h"
#include "framework/system/Graphic.h"
#include "framework/system/Services.h"

#include <cmath>

namespace Chrona {

namespace {

namespace GLX = Vantor::GLX;
using GraphicSetter = Vantor::Data::Detail::Setter<Vantor::System::Graphic>;

/// The band the segments span, in Hz: 50 Hz at the bottom, 20000 Hz at the
/// top. A transient starting at the top or above is not drawn.
constexpr float kLowestFrequency = 50.0f;
constexpr float kHighestFrequency = 20000.0f;
/// 1 / ln 2, ln 50 and 1 / ln 400: y = H × ln(f / 50) / ln 400.
constexpr float kC = 1.442695f;
constexpr float kLn50 = 3.912023f;
constexpr float kInverseLn400 = 0.1669041f;

GLX::ViewPort::View& NullView() noexcept { return *Vantor::Detail::NullInstance<GLX::ViewPort::View>::instance; }

/// The height of frequency on an axis of height, in floats from left to
/// right as written, so that every platform gives the same bits.
float FrequencyY(float frequency, float height) noexcept {
  float y = std::log(frequency) * kC;
  y = y - kLn50 * kC;
  y = y * height;
  y = y * kInverseLn400;
  return y * (1.0f / kC);
}

void AddSegments(Vantor::Array<GLX::Point>& points, const Analysis::Transients& transients, float height) {
  for (const auto& transient : transients) {
    const float low = transient.value.lowFrequency;
    // NaN fails the comparison as well.
    if (!(low < kHighestFrequency)) continue;
    const float x = static_cast<float>(transient.key);
    points.Append(GLX::Point{x, FrequencyY(std::max(low, kLowestFrequency), height)});
    points.Append(GLX::Point{x, FrequencyY(std::min(transient.value.highFrequency, kHighestFrequency), height)});
  }
}

}  // namespace

TransientsView::TransientsView(const Analysis& source) : analysis(&source), containingView(&NullView()) {}

// The members go in reverse order: the view, then the analysis.
TransientsView::~TransientsView() = default;

void TransientsView::OnSetLayout(Vantor::Object&, LayoutFn& accommodate, LayoutFn& align) {
  accommodate = GLX::Detail::GetStandardLayout(static_cast<unsigned char>(ApplyStyle())).accommodate;
  align = &TransientsView::OnAlign;
  containingView = &GLX::GetContainingView(*this);
}

bool TransientsView::OnMessage(GLX::Object&, GLX::Msg& msg) {
  if (msg.GetID() != GLX::MsgID::kMouseDown) return false;
  if ((Vantor::System::GetModifierKeys() & Vantor::System::kModifierShift) == 0) return false;
  highlightPosition = std::floor(GLX::GetMousePosition(*this).x / snapStep) * snapStep;
  Realign();
  return true;
}

void TransientsView::OnAlign(GLX::Core::Object& node, Vantor::Object& layoutData) {
  TransientsView& view = static_cast<TransientsView&>(node);
  const float height = view.containingView->GetViewRange().height;
  Analysis::Transients transients;
  view.analysis->GetTransients(0, transients);
  Vantor::System::Renderer& renderer = GLX::Core::desktop->GetRenderer();

  Vantor::Array<GLX::Point>& points = GLX::Detail::TakePointWorkspace();
  AddSegments(points, transients, height);
  GraphicSetter::Set(view, Vantor::Key32(),
                     renderer.CreatePrimitives(Vantor::System::kPrimitiveLines, points.GetView(), 0, 1.0f));

  // The highlight widened outwards to whole pixels of the view.
  points.Clear();
  const float pixel = view.containingView->GetPixelScale().width;
  const float inverse = 1.0f / pixel;
  const float x0 = std::floor(view.highlightPosition * inverse) * pixel;
  const float x1 = std::ceil((view.highlightPosition + view.highlightWidth) * inverse) * pixel;
  GLX::Detail::AddRectFill(points, GLX::Rect{x0, 0.0f, x1 - x0, height});
  GraphicSetter::Set(view, kHighlightKey,
                     renderer.CreatePrimitives(Vantor::System::kPrimitiveTriangles, points.GetView(), 0, 1.0f));

  view.GetRenderer().OnAlign(node, layoutData);
}

TransientsView* CreateTransientDisplay(const Analysis& analysis) {
  return new (Vantor::Heap{}) TransientsView(analysis);
}

}  // namespace Chrona
