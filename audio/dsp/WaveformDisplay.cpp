/*
 * Shows either a waveform or a spectrogram, turning the part inside the containing view into a
 * graphic stored on the display. The content setters record the kind and length, then rebuild the
 * layout; OnSetLayout answers with the pair of layout functions for that kind, and the align
 * function builds the geometry. Each alignment builds it afresh for the current window. The clock
 * runs only while a spectrogram is awaited, and OnClock realigns once when it is ready.
 */
#include "audio/dsp/WaveformDisplay.h"

#include "audio/dsp/SpectrogramGeometry.h"
#include "audio/dsp/WaveformGeometry.h"

#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/library/LayoutData.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/render/ValueParsers.h"
#include "framework/gui/render/Workspaces.h"
#include "framework/gui/tree/Renderer.h"
#include "framework/system/Services.h"

#include <algorithm>

namespace DSP {

namespace {

namespace GLX = Vantor::GLX;
using Vantor::Data::Detail::Setter;

using GraphicSetter = Setter<Vantor::System::Graphic>;
using ColourSetter = Setter<GLX::Colour>;

/// Line widths of the strip in window units: thicker on a high-density screen.
constexpr float kLineWidth = 1.5f;
constexpr float kDenseLineWidth = 3.0f;

Vantor::System::Renderer& Renderer() noexcept { return GLX::Detail::GetGeometryRenderer(); }

}  // namespace

struct WaveformDisplay::Private {
  // The natural width is one unit per frame, so the geometry's horizontal positions and the view's
  // offset are counted in frames.
  template <bool kSpectrogram>
  static void OnAccommodate(GLX::Core::Object& node, Vantor::Object& layoutData) {
    WaveformDisplay& display = static_cast<WaveformDisplay&>(node);
    static_cast<GLX::Detail::LayoutData&>(layoutData).measured_size = {display.mLength, kSpectrogram ? 1.0f : 2.0f};
    node.GetRenderer().OnAccommodate(node, layoutData);
  }

  // Installed only while the content is a Waveform, which the cast in BuildWaveform relies on.
  static void OnAlignWaveform(GLX::Core::Object& node, Vantor::Object& layoutData) {
    WaveformDisplay& display = static_cast<WaveformDisplay&>(node);
    const GLX::ViewPort::View& view = *display.mView;
    // In this case the function leaves early: no geometry is built, the children keep their
    // rectangles and the renderer's own alignment is not run.
    if (display.GetSize().width <= 4 || view.GetViewSize().width >= GLX::kLarge.width) {
      display.OnRemoveObject(GraphicSetter::AddressOf(Vantor::Key32()));
      return;
    }
    GraphicSetter::Set(display, Vantor::Key32(), BuildWaveform(display, view));
    const GLX::Rect whole{0, 0, display.GetSize().width, display.GetSize().height};
    // Every child is stretched over the whole display, before the renderer aligns the node.
    for (GLX::Core::Object* child = node.GetLast(); child; child = child->GetPrevious()) child->SetRect(whole);
    node.GetRenderer().OnAlign(node, layoutData);
  }

  // Unlike the waveform, this tests the height, and it stores an empty triangle graphic when there
  // is nothing to build, so the previous picture is replaced and the renderer's alignment still
  // runs.
  static void OnAlignSpectrogram(GLX::Core::Object& node, Vantor::Object& layoutData) {
    WaveformDisplay& display = static_cast<WaveformDisplay&>(node);
    const GLX::ViewPort::View& view = *display.mView;
    if (display.GetSize().height <= 4 || view.GetViewSize().width >= GLX::kLarge.width)
      GraphicSetter::Set(
          display, Vantor::Key32(),
          Renderer().CreatePrimitives(Vantor::System::kPrimitiveTriangles,
                                      Vantor::ArrayViewOfType<const Vantor::System::ColouredPoint>(), 0, 1.0f));
    else
      GraphicSetter::Set(display, Vantor::Key32(), BuildSpectrogram(display, view));
    node.GetRenderer().OnAlign(node, layoutData);
  }

  /// The line strip when a pixel spans fewer frames than the threshold, else
  /// the band from whichever of peaks and frames is nearer one value a pixel.
  static Vantor::System::Graphic& BuildWaveform(const WaveformDisplay& display, const GLX::ViewPort::View& view) {
    const Waveform& waveform = static_cast<const Waveform&>(*display.mContent);
    const auto peaks = waveform.GetPeaks();
    const auto frames = waveform.GetSample();
    const WaveformWindow window{view.GetOffset().x, view.GetViewRange().width, view.GetPixelScale().width,
                                view.GetViewSize().width, view.GetViewSize().height};
    // Inverse rate times frames per pixel gives seconds per pixel: at 44100 Hz, a pixel of 4.41
    // frames spans 0.0001 s. The choice therefore depends on time, not on the frame count. Without
    // frames there is nothing to join into a line, so the band below is used.
    if (frames.GetSize() && display.mInverseRate * view.GetPixelSize().width < kLineSecondsPerPixel)
      return Lines(display, frames, window);
    Vantor::Array<GLX::Point>& points = GLX::Detail::TakePointWorkspace();
    // A view wider than the content counts only the part the content fills.
    const float visible = std::min(display.mLength, window.range);
    const float visiblePixels = visible * window.pixelScale;
    // The share of the peak table in view. With 819200 frames, 8192 peaks and 81920 frames
    // visible, this is 819.2: across 800 pixels the peaks suffice, across 1000 they are too coarse
    // and the frames are used. A short sample has no peaks, so it gets 0 and falls to its frames.
    const float visiblePeaks = visible * static_cast<float>(peaks.GetSize()) / display.mLength;
    if (!frames.GetSize() || visiblePeaks >= visiblePixels)
      GeneratePolygons(peaks, display.mStart, display.mLength, window, points);
    else
      GeneratePolygons(frames, display.mStart, display.mLength, window, points);
    return Renderer().CreatePrimitives(Vantor::System::kPrimitiveTriangles, points.GetView(), 0, 1.0f);
  }

  static Vantor::System::Graphic& Lines(const WaveformDisplay& display, Vantor::ArrayViewOfType<const float> frames,
                                        const WaveformWindow& window) {
    // A workspace too, so zooming in allocates nothing once it has grown.
    Vantor::Array<GLX::Point>& points = GLX::Detail::TakePointWorkspace();
    GenerateLines(frames, display.mStart, window, points);
    const float width = Vantor::System::GetMaxDpiFactor() > 1 ? kDenseLineWidth : kLineWidth;
    return Renderer().CreatePrimitives(Vantor::System::kPrimitiveLineStrip, points.GetView(), 0, width);
  }

  // The display is not const here because its mFrequencies and mAmplitudes serve as working
  // buffers for the build.
  static Vantor::System::Graphic& BuildSpectrogram(WaveformDisplay& display, const GLX::ViewPort::View& view) {
    const Spectrogram& spectrogram = static_cast<const Spectrogram&>(*display.mContent);
    const SpectrogramWindow window{view.GetOffset().x, view.GetViewRange().width, view.GetPixelSize(),
                                   view.GetViewSize()};
    Vantor::Array<Vantor::System::ColouredPoint>& points = GLX::Detail::TakeColourPointWorkspace();
    // Must come before the cells are generated, which read these row frequencies; they depend on
    // the view's height, so they are computed again for each build.
    RowFrequencies(window.size.height, display.mFrequencies);
    const GLX::Colour colour = ColourSetter::Get(display, kSpectrogramColour, GLX::kBlack);
    GenerateSpectrogramCells(spectrogram, display.mLength, window, display.mFrequencies.GetView(), display.mAmplitudes,
                             colour, points);
    return Renderer().CreatePrimitives(Vantor::System::kPrimitiveTriangles, points.GetView(), 0, 1.0f);
  }
};

// Content and view start at null instances rather than null pointers, because the layout functions
// dereference both without a check.
WaveformDisplay::WaveformDisplay(Vantor::Key32 id)
    : mContent(&Detail::g_null_peaktable), mView(Vantor::Detail::NullInstance<GLX::ViewPort::View>::instance) {
  SetID(id);
  EnableOnClock(false);
}

WaveformDisplay::~WaveformDisplay() = default;

bool WaveformDisplay::SetContent(Waveform& waveform, unsigned int start) {
  // The same source with another start still goes through, since the start shifts the geometry.
  if (&waveform == mContent.Get() && static_cast<float>(start) == mStart) return false;
  mContent = &waveform;
  // The state has to change before RebuildLayout, because OnSetLayout reads it to choose the
  // layout functions; a stale state would pair them with content of the wrong type.
  ClearState(kSpectrogramState);
  mRate = waveform.GetSampleRate();
  const unsigned int frames = waveform.GetSample().GetSize();
  // A source that offers peaks but no frames is measured by its peaks, one unit each.
  mFrameCount = frames ? frames : waveform.GetPeaks().GetSize();
  mStart = static_cast<float>(start);
  mLength = static_cast<float>(mFrameCount);
  mInverseRate = 1 / mRate;
  RebuildLayout(GetLayoutData().propagate);
  Realign();
  EnableOnClock(false);
  return true;
}

// Sets only what the spectrogram's geometry reads: the rate, start and frame count keep the values
// of the last waveform.
void WaveformDisplay::SetContent(Spectrogram& spectrogram) {
  if (&spectrogram == mContent.Get()) return;
  SetState(kSpectrogramState, 0);
  mContent = &spectrogram;
  mLength = static_cast<float>(spectrogram.GetSampleLength());
  RebuildLayout(GetLayoutData().propagate);
  Realign();
  // The spectrogram may not be ready yet, so the clock polls it. One that is ready already is
  // simply realigned once more at the first tick.
  EnableOnClock(true);
}

void WaveformDisplay::ClearContent() {
  ClearState(kSpectrogramState);
  mRate = mInverseRate = 1;
  mFrameCount = 1;
  // Length, frame count and rate of 1 match the null source, which holds a single zero frame at
  // rate 1.
  mLength = 1;
  mContent = &Detail::g_null_peaktable;
  // The natural width changes and a spectrogram's layout functions must go.
  RebuildLayout(GetLayoutData().propagate);
  Realign();
  EnableOnClock(false);
}

// Runs again on a layout rebuild, which is how a change between waveform and spectrogram takes
// effect.
void WaveformDisplay::OnSetLayout(Vantor::Object&, LayoutFn& accommodate, LayoutFn& align) {
  ApplyStyle();
  if (ShowsSpectrogram()) {
    accommodate = &Private::OnAccommodate<true>;
    align = &Private::OnAlignSpectrogram;
  } else {
    accommodate = &Private::OnAccommodate<false>;
    align = &Private::OnAlignWaveform;
  }
  // Looked up here so that the align functions, which take their window from mView, use the view
  // now containing the display.
  mView = &GLX::GetContainingView(*this);
}

void WaveformDisplay::OnClock(float) {
  // The state is tested first because the cast is valid only for a spectrogram. While it is not
  // ready the clock stays on and the next tick asks again.
  if (!ShowsSpectrogram() || !static_cast<const Spectrogram&>(*mContent).IsReady()) return;
  Realign();
  EnableOnClock(false);
}

void WaveformDisplay::OnSetStyle(const GLX::Style& style) {
  GLX::Colour colour = GLX::kWhite;
  // Style lookups are not const: a state style asks its parents.
  GLX::Style& styled = const_cast<GLX::Style&>(style);
  if (const auto* text = Setter<Vantor::CString>::Find(styled, Setter<Vantor::CString>::AddressOf(kColour)))
    GLX::Detail::ParseColour(text->GetValue().GetView(), colour);
  // Stored even when the style names no colour, so white replaces the colour left by an earlier
  // style.
  ColourSetter::Set(*this, kColour, colour);
}

}  // namespace DSP
