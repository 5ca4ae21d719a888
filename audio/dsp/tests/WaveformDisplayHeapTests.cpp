/*
 * Checks that repeated layout passes of a waveform display stop allocating after a short warm-up.
 * One display in a view port is given waveforms at several zoom levels and then a spectrogram; for
 * each, a few passes let the buffers grow before a counter watches the same number of further
 * passes.
 */
#include "audio/dsp/WaveformDisplay.h"

#include "audio/dsp/tests/DisplayTesting.h"

#include "framework/gui/tree/ObjectInternal.h"
#include "framework/testing/AudioThreadCounter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace DSP {
namespace {

namespace GLX = Vantor::GLX;
using Vantor::Reference;

// Asks for a layout before refreshing, so that every call does a full pass even though neither
// size nor content has changed.
void Align(WaveformDisplay& display) {
  display.Realign();
  GLX::Core::Object::Internal::Refresh(display);
}

// Every shape writes into workspaces that keep their capacity: once they have grown nothing is allocated.
TEST(WaveformDisplayHeap, AlignPassesAllocateNothingOnceTheWorkspacesHaveGrown) {
  Testing::QuietLibrary gui;
  Reference<Sample> sample(new (Vantor::Heap{}) Sample(Vantor::WString(L"sine"), 44100.0f, 1, 100000));
  for (unsigned int i = 0; i < 100000; ++i) sample->GetPlane(0)[i] = std::sin(static_cast<float>(i) * 0.05f);
  Reference<Spectrogram> spectrogram = Spectrogram::Aquire(*sample, 0);
  // Waits up to 3000 * 10 ms = 30 seconds for the analysis, so that it is finished before any
  // counting begins.
  for (int wait = 0; wait < 3000 && !spectrogram->IsReady(); ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(spectrogram->IsReady());

  Reference<Testing::ZoomView> view(new (Vantor::Heap{}) Testing::ZoomView());
  Reference<GLX::ViewPort> port(new (Vantor::Heap{}) GLX::ViewPort(*view));
  Reference<WaveformDisplay> display(new (Vantor::Heap{}) WaveformDisplay(WaveformDisplay::kID));
  port->SetContent(*display);
  display->SetSize({640, 200});
  const struct {
    const char* name;
    float framesPerPixel;
    bool spectrogram;
    Vantor::System::Primitive kind;
  } cases[] = {
      {"line", 2, false, Vantor::System::kPrimitiveLineStrip},
      {"band from frames", 20, false, Vantor::System::kPrimitiveTriangles},
      {"band from peaks", 100000 / 640.0f, false, Vantor::System::kPrimitiveTriangles},
      {"spectrogram", 100000 / 640.0f, true, Vantor::System::kPrimitiveTriangles},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.spectrogram)
      display->SetContent(*spectrogram);
    else
      display->SetContent(*Waveform::Aquire(*sample, 0), 0);
    // The range is frames a pixel times the 640 pixels; 100000 / 640 therefore shows the whole
    // sample. A waveform is 2 units high, a spectrogram 1.
    view->Show(0, c.framesPerPixel * 640, {640, 200}, c.spectrogram ? 1.0f : 2.0f);
    // Passes take the four shared workspaces in turn: each grows once.
    for (int pass = 0; pass < 4; ++pass) Align(*display);
    // Created only after the warm-up passes, whose allocations are expected and must not be
    // counted.
    Vantor::Testing::AudioThreadCounter counter;
    for (int pass = 0; pass < 4; ++pass) Align(*display);
    counter.Stop();
    EXPECT_EQ(counter.GetHeapCalls(), 0u);
    EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
    // Guards against an empty success: the passes must really have drawn the intended kind of
    // shape with at least one point.
    EXPECT_EQ(gui.renderer.lastKind, c.kind);
    EXPECT_GT(gui.renderer.lastCount, 0u);
  }
}

}  // namespace
}  // namespace DSP
