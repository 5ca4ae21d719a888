/*
 * Checks what a waveform display draws, measures and reports for waveforms, spectrograms and no
 * content. A fixture puts the display into a view port over a ZoomView, whose visible range and
 * size each test sets directly. A test then gives content, sets the view, runs a layout pass with
 * Align, and looks up the recorded renderer call that belongs to the graphic the display holds.
 * Horizontal coordinates are frames from the start frame, and a sample value v of a waveform is
 * drawn at height v + 1.
 */
#include "audio/dsp/WaveformDisplay.h"

#include "audio/dsp/tests/DisplayTesting.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/tree/ObjectInternal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace DSP {
namespace {

namespace GLX = Vantor::GLX;
using GLX::Point;
using GLX::Size;
using Testing::FixedWaveform;
using Testing::ScriptedSpectrogram;
using Testing::ZoomView;
using Vantor::Reference;
using Vantor::Data::Detail::Setter;

// Fills a channel from a function of the frame index, so that a test can state its signal as a
// rule.
std::vector<float> Frames(unsigned int count, const std::function<float(unsigned int)>& value) {
  std::vector<float> frames(count);
  for (unsigned int i = 0; i < count; ++i) frames[i] = value(i);
  return frames;
}

float Silence(unsigned int) { return 0.0f; }

class WaveformDisplayTest : public GLX::Testing::HeldLibraryTest {
 protected:
  // The view already exists, as a member initialiser. The port is built on it after the base
  // set-up has run, and the display becomes the port's content last.
  void SetUp() override {
    HeldLibraryTest::SetUp();
    mPort = new (Vantor::Heap{}) GLX::ViewPort(*mView);
    mDisplay = new (Vantor::Heap{}) WaveformDisplay(WaveformDisplay::kID);
    mPort->SetContent(*mDisplay);
  }
  // Lets go of display and port in the reverse order, before the base class takes down what its
  // own SetUp prepared.
  void TearDown() override {
    mDisplay = nullptr;
    mPort = nullptr;
    HeldLibraryTest::TearDown();
  }

  /// The display sized size, laid out under the view.
  void Align(const Size& size) {
    // The size alone would not guarantee a pass when it is the same as before, so a realign is
    // requested explicitly and Refresh then carries it out.
    mDisplay->SetSize(size);
    mDisplay->Realign();
    GLX::Core::Object::Internal::Refresh(*mDisplay);
  }
  /// The waveform shown so that framesPerPixel frames fall on each of width pixels, h high.
  void Show(Waveform& waveform, float framesPerPixel, float width = 200, float height = 100, unsigned int start = 0) {
    // Content and view must both be set before Align, because the layout works out the frames a
    // pixel from the view and reads the frames from the content. 2 frames a pixel at width 200
    // make a range of 400 frames.
    mDisplay->SetContent(waveform, start);
    mView->Show(0, framesPerPixel * width, {width, height});
    Align({width, height});
  }

  // The graphic kept in the display's property bag, or null when the last layout had nothing to
  // show.
  Vantor::System::Graphic* Stored() const {
    return Setter<Vantor::System::Graphic>::Get(*mDisplay, Vantor::Key32(), nullptr);
  }
  /// The primitive list made for the stored graphic; fails when there is none.
  const GLX::Testing::RecordingRenderer::Call& Drawn() const {
    const Vantor::System::Graphic* graphic = Stored();
    // The renderer also keeps the calls of earlier passes, so the right one is found by the
    // graphic's identity rather than by its place in the list.
    const auto found = std::find_if(renderer.calls.begin(), renderer.calls.end(),
                                    [graphic](const auto& call) { return call.graphic == graphic; });
    EXPECT_NE(found, renderer.calls.end()) << "the stored graphic is the last one made";
    // A static fallback keeps the returned reference valid after the expectation above has failed;
    // the test then goes on with an empty call.
    static const GLX::Testing::RecordingRenderer::Call none{};
    return found == renderer.calls.end() ? none : *found;
  }
  // Looks only among the coloured calls that spectrogram cells produce. It returns null without
  // failing, so a test can also assert that no cells were drawn.
  const GLX::Testing::RecordingRenderer::ColouredCall* DrawnCells() const {
    const Vantor::System::Graphic* graphic = Stored();
    for (const auto& call : renderer.colouredCalls)
      if (call.graphic == graphic) return &call;
    return nullptr;
  }

  Reference<ZoomView> mView{new (Vantor::Heap{}) ZoomView()};
  Reference<GLX::ViewPort, false> mPort;
  Reference<WaveformDisplay, false> mDisplay;
};

TEST_F(WaveformDisplayTest, AnEmptyDisplayShowsTheNullPeakTableWithTheIdItWasGiven) {
  // The ids are compared with fixed numbers, so a change to either of them fails here.
  EXPECT_EQ(WaveformDisplay::kID, Vantor::Key32(0x93BC7ECCu));
  EXPECT_EQ(WaveformDisplay::kSpectrogramState, Vantor::Key32(0xDE9F46ECu));
  EXPECT_EQ(mDisplay->GetID(), WaveformDisplay::kID);
  EXPECT_EQ(&mDisplay->GetContent(), &Detail::g_null_peaktable);
  EXPECT_EQ(mDisplay->GetSampleRate(), 1.0f);
  EXPECT_EQ(mDisplay->GetFrameCount(), 1u);
  EXPECT_EQ(mDisplay->GetLength(), 1.0f);
  EXPECT_FALSE(mDisplay->GetEnableBits() & GLX::Core::Object::kEnableClock);
}

// Fewer than six frames a pixel at 44.1 kHz (0.00013605443 s) draw a line strip, more a band of triangles.
TEST_F(WaveformDisplayTest, TheShapeSwitchesAtAFixedTimePerPixel) {
  const struct {
    float rate;
    float framesPerPixel;
    // The limit is a time, so it scales with the rate: 6 / 44100 s equals about 13.06 frames at 96
    // kHz, which puts 13.0 on the line side and 13.1 on the band side.
    Vantor::System::Primitive kind;
  } cases[] = {
      {44100, 1, Vantor::System::kPrimitiveLineStrip},     {44100, 5.9f, Vantor::System::kPrimitiveLineStrip},
      {44100, 6.1f, Vantor::System::kPrimitiveTriangles},  {44100, 100, Vantor::System::kPrimitiveTriangles},
      {96000, 13.0f, Vantor::System::kPrimitiveLineStrip}, {96000, 13.1f, Vantor::System::kPrimitiveTriangles},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.framesPerPixel << " frames a pixel");
    Reference<FixedWaveform> waveform(new (Vantor::Heap{}) FixedWaveform(c.rate, Frames(40000, Silence), {}));
    Show(*waveform, c.framesPerPixel);
    const auto& call = Drawn();
    EXPECT_EQ(call.kind, c.kind);
    if (c.kind == Vantor::System::kPrimitiveLineStrip) {
      EXPECT_EQ(call.lineWidth, 1.5f);
      EXPECT_EQ(call.points.size(), 200u) << "a point a pixel";
    } else {
      // Twelve points are four triangles, and each of the 200 pixels has its own column of them.
      EXPECT_EQ(call.points.size(), 12u * 200) << "twelve points a column";
    }
  }
}

// Silence: a band from the zero line to one pixel above it, or a flat line on it.
TEST_F(WaveformDisplayTest, SilenceDrawsAOnePixelBandOrAFlatLine) {
  // 2 frames a pixel choose the line and 50 the band, so a single signal covers both shapes.
  for (const float framesPerPixel : {2.0f, 50.0f}) {
    SCOPED_TRACE(framesPerPixel);
    Reference<FixedWaveform> waveform(new (Vantor::Heap{}) FixedWaveform(44100, Frames(20000, Silence), {}));
    Show(*waveform, framesPerPixel, 200, 80);
    const auto& call = Drawn();
    ASSERT_FALSE(call.points.empty());
    for (const Point& point : call.points) {
      if (call.kind == Vantor::System::kPrimitiveLineStrip)
        EXPECT_EQ(point.y, 1.0f);
      else
        EXPECT_TRUE(point.y == 1.0f || point.y == 1.0f + 2.0f / 80) << point.y;
    }
  }
}

// The line takes, under each pixel, the frame of larger magnitude; a tie gives the negative one.
TEST_F(WaveformDisplayTest, ALinePointIsTheFrameOfLargerMagnitude) {
  const struct {
    float a, b, expected;
  } cases[] = {{-0.5f, 0.4f, -0.5f}, {0.4f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {-0.3f, 0.4f, 0.4f}};
  // Even frames hold a and odd frames b, and at 2 frames a pixel every pixel covers one of each.
  // The first two cases swap the order to show that it does not matter.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " against " << c.b);
    Reference<FixedWaveform> waveform(
        new (Vantor::Heap{}) FixedWaveform(44100, Frames(400, [&](unsigned int i) { return i % 2 ? c.b : c.a; }), {}));
    Show(*waveform, 2, 100, 100);
    const auto& call = Drawn();
    ASSERT_EQ(call.kind, Vantor::System::kPrimitiveLineStrip);
    ASSERT_EQ(call.points.size(), 100u);
    for (unsigned int i = 0; i < 100; ++i) {
      // Each point is placed at the first frame of its pixel: pixel 3 covers frames 6 and 7 and is
      // drawn at x = 6.
      EXPECT_FLOAT_EQ(call.points[i].x, 2.0f * i);
      EXPECT_FLOAT_EQ(call.points[i].y, c.expected + 1);
    }
  }
}

// Frames all 0 and peaks all ±0.5: the band's top shows which it read.
TEST_F(WaveformDisplayTest, TheBandReadsThePeaksWhileTheyAreAtLeastOnePerPixel) {
  const std::vector<Waveform::Peak> peaks(Waveform::kPeaks, Waveform::Peak(0.5f, -0.5f));
  // With 81920 frames a peak covers 10. At 20 frames a pixel there are two peaks for each, so
  // peaks will do; at 7 there is less than one, and the frames are read. A top of 1.02 is the
  // one-pixel band of silence at 100 pixels, 1 + 2 / 100, while 1.5 and 0.5 can only come from the
  // peaks.
  const struct {
    const char* name;
    unsigned int frames;
    bool withPeaks;
    float framesPerPixel;
    float top, bottom;
  } cases[] = {
      {"all of a long channel: peaks", 8192 * 10, true, 8192 * 10 / 200.0f, 1.5f, 0.5f},
      {"10 frames a peak, 20 a pixel: peaks", 8192 * 10, true, 20, 1.5f, 0.5f},
      {"10 frames a peak, 7 a pixel: frames", 8192 * 10, true, 7, 1.02f, 1},
      {"a short channel has no peaks: frames", 8000, false, 40, 1.02f, 1},
      {"no frames at all: peaks", 0, true, 8192 / 200.0f, 1.5f, 0.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reference<FixedWaveform> waveform(new (Vantor::Heap{}) FixedWaveform(
        44100, Frames(c.frames, Silence), c.withPeaks ? peaks : std::vector<Waveform::Peak>()));
    Show(*waveform, c.framesPerPixel);
    const auto& call = Drawn();
    ASSERT_EQ(call.kind, Vantor::System::kPrimitiveTriangles);
    ASSERT_EQ(call.points.size(), 12u * 200);
    // The second point of a column is its top, the sixth its bottom.
    EXPECT_FLOAT_EQ(call.points[12 * 100 + 1].y, c.top);
    EXPECT_FLOAT_EQ(call.points[12 * 100 + 5].y, c.bottom);
  }
}

TEST_F(WaveformDisplayTest, ANarrowDisplayOrAnUnmeasuredViewShowsNothing) {
  Reference<FixedWaveform> waveform(new (Vantor::Heap{}) FixedWaveform(44100, Frames(1000, Silence), {}));
  mDisplay->SetContent(*waveform, 0);
  mView->Show(0, 1000, {200, 100});
  Align({200, 100});
  ASSERT_NE(Stored(), nullptr);
  // After the pass above stored a graphic, the narrow pass must remove it; leaving the old one
  // would keep an outdated picture.
  Align({4, 100});
  EXPECT_EQ(Stored(), nullptr) << "4 pixels wide";
  Align({200, 100});
  ASSERT_NE(Stored(), nullptr);
  // This size marks a view that has not been measured, from which no sensible number of pixels
  // could be derived.
  mView->size = GLX::kLarge;
  Align({200, 100});
  EXPECT_EQ(Stored(), nullptr) << "a view not yet measured";
}

TEST_F(WaveformDisplayTest, SettingTheShownContentAgainChangesNothing) {
  Reference<FixedWaveform> waveform(new (Vantor::Heap{}) FixedWaveform(48000, Frames(3000, Silence), {}));
  EXPECT_TRUE(mDisplay->SetContent(*waveform, 100));
  EXPECT_EQ(mDisplay->GetSampleRate(), 48000.0f);
  EXPECT_EQ(mDisplay->GetFrameCount(), 3000u);
  EXPECT_EQ(mDisplay->GetLength(), 3000.0f);
  EXPECT_EQ(mDisplay->GetStart(), 100.0f);
  mView->Show(0, 1000, {200, 100});
  Align({200, 100});
  // The pass has cleared the realign bit, so if it is set later, the SetContent call in between
  // has set it.
  EXPECT_EQ(mDisplay->GetDirtyBits() & GLX::Core::Object::kDirtyRealign, 0);
  EXPECT_FALSE(mDisplay->SetContent(*waveform, 100));
  EXPECT_EQ(mDisplay->GetDirtyBits() & GLX::Core::Object::kDirtyRealign, 0) << "no realign";
  // The waveform is the same but the start frame differs; that counts as new content and asks for
  // a layout.
  EXPECT_TRUE(mDisplay->SetContent(*waveform, 200));
  EXPECT_NE(mDisplay->GetDirtyBits() & GLX::Core::Object::kDirtyRealign, 0);
}

// Display x = 0 is the start frame: 10-frame columns from frame 500 over a step at frame 1000.
TEST_F(WaveformDisplayTest, TheStartFrameIsDisplayXZero) {
  Reference<FixedWaveform> waveform(new (Vantor::Heap{}) FixedWaveform(
      44100, Frames(4000, [](unsigned int i) { return i >= 1000 ? 0.5f : 0.0f; }), {}));
  mDisplay->SetContent(*waveform, 500);
  mView->Show(0, 1000, {100, 100});
  Align({100, 100});
  const auto& call = Drawn();
  ASSERT_EQ(call.points.size(), 1200u);
  EXPECT_FLOAT_EQ(call.points[12 * 49 + 1].y, 1.02f) << "frames 990-999";
  EXPECT_FLOAT_EQ(call.points[12 * 50 + 1].y, 1.5f) << "frames 1000-1009";
  // Points are in display coordinates: column 50 begins at 50 * 10 = 500, although the frame drawn
  // there is 1000.
  EXPECT_FLOAT_EQ(call.points[12 * 50].x, 500.0f);
}

TEST_F(WaveformDisplayTest, TheNaturalSizeIsTheLengthByTwoOrByOneForASpectrogram) {
  Reference<FixedWaveform> waveform(new (Vantor::Heap{}) FixedWaveform(44100, Frames(3000, Silence), {}));
  mDisplay->SetContent(*waveform, 0);
  mView->Show(0, 3000, {300, 100});
  Align({300, 100});
  // Width is one unit a frame. Height is 2 for a waveform, whose values run from -1 to 1, and 1
  // for a spectrogram.
  EXPECT_EQ(mDisplay->GetLayoutData().measured_size, (Size{3000, 2}));
  Reference<ScriptedSpectrogram> spectrogram(new (Vantor::Heap{}) ScriptedSpectrogram());
  spectrogram->length = 5000;
  mDisplay->SetContent(*spectrogram);
  Align({300, 100});
  EXPECT_EQ(mDisplay->GetLayoutData().measured_size, (Size{5000, 1}));
  mDisplay->ClearContent();
  Align({300, 100});
  EXPECT_EQ(mDisplay->GetLayoutData().measured_size, (Size{1, 2}));
}

// Clearing only realigned: the layout functions chosen for a spectrogram then read the null peak table as a
// spectrogram (a crash), and after a waveform the display kept the old length as its natural width.
TEST_F(WaveformDisplayTest, ClearingASpectrogramDrawsTheNullPeakTableAsABand) {
  Reference<ScriptedSpectrogram> spectrogram(new (Vantor::Heap{}) ScriptedSpectrogram());
  mDisplay->SetContent(*spectrogram);
  mView->Show(0, 1000, {100, 40}, 1);
  Align({100, 40});
  // Makes sure the clear below starts from a display that has really been laid out as a
  // spectrogram.
  ASSERT_NE(DrawnCells(), nullptr);
  mDisplay->ClearContent();
  Align({100, 40});
  EXPECT_EQ(DrawnCells(), nullptr);
  EXPECT_EQ(Drawn().kind, Vantor::System::kPrimitiveTriangles);
}

TEST_F(WaveformDisplayTest, ClearingAWaveformMeasuresTheDisplayAgain) {
  Reference<FixedWaveform> waveform(new (Vantor::Heap{}) FixedWaveform(44100, Frames(3000, Silence), {}));
  mDisplay->SetContent(*waveform, 0);
  mView->Show(0, 3000, {300, 100});
  Align({300, 100});
  ASSERT_EQ(mDisplay->GetLayoutData().measured_size, (Size{3000, 2}));
  mDisplay->ClearContent();
  Align({300, 100});
  EXPECT_EQ(mDisplay->GetLayoutData().measured_size, (Size{1, 2}));
}

// The spectrogram state and the clock follow the content; the clock polls until the analysis is ready.
TEST_F(WaveformDisplayTest, ASpectrogramIsPolledUntilReadyThenDrawnWithoutFurtherInput) {
  Reference<ScriptedSpectrogram> spectrogram(new (Vantor::Heap{}) ScriptedSpectrogram());
  // Setting a spectrogram sets the style state and starts the clock; setting a waveform at the end
  // of the test takes back the state and leaves the clock off.
  mDisplay->SetContent(*spectrogram);
  EXPECT_TRUE(mDisplay->ShowsSpectrogram());
  EXPECT_TRUE(mDisplay->CheckState(WaveformDisplay::kSpectrogramState));
  EXPECT_TRUE(mDisplay->GetEnableBits() & GLX::Core::Object::kEnableClock);
  mView->Show(0, 1000, {100, 40}, 1);
  Align({100, 40});
  // A tick while the analysis still runs must not cause a layout, or the display would be laid out
  // again on every tick.
  mDisplay->OnClock(0.04f);
  EXPECT_EQ(mDisplay->GetDirtyBits() & GLX::Core::Object::kDirtyRealign, 0) << "still analysing";
  spectrogram->ready = true;
  // The first tick after the analysis is ready asks for one layout and switches the clock off, so
  // polling ends by itself.
  mDisplay->OnClock(0.04f);
  EXPECT_NE(mDisplay->GetDirtyBits() & GLX::Core::Object::kDirtyRealign, 0);
  EXPECT_FALSE(mDisplay->GetEnableBits() & GLX::Core::Object::kEnableClock);

  Reference<FixedWaveform> waveform(new (Vantor::Heap{}) FixedWaveform(44100, Frames(10, Silence), {}));
  mDisplay->SetContent(*waveform, 0);
  EXPECT_FALSE(mDisplay->CheckState(WaveformDisplay::kSpectrogramState));
  EXPECT_FALSE(mDisplay->GetEnableBits() & GLX::Core::Object::kEnableClock);
}

// A 100 × 40 pixel view of 1000 frames: 50 columns of 10 frames, 20 rows from 50 Hz × 400^(1/20) up to 20 kHz.
TEST_F(WaveformDisplayTest, ASpectrogramIsCellsOfTwoByTwoPixelsWithTheAmplitudeAsAlpha) {
  Reference<ScriptedSpectrogram> spectrogram(new (Vantor::Heap{}) ScriptedSpectrogram());
  // One value for each of the first four rows. Alpha is kept between 0 and 1, so -1 gives 0 and 3
  // gives 1, and a value that is not a number is drawn as fully transparent.
  spectrogram->amplitudes = {-1.0f, 0.25f, 3.0f, std::nanf("")};
  mDisplay->SetContent(*spectrogram);
  Setter<GLX::Colour>::Set(*mDisplay, WaveformDisplay::kSpectrogramColour, GLX::Colour{0.2f, 0.4f, 0.6f, 1});
  mView->Show(0, 1000, {100, 40}, 1);
  Align({100, 40});
  const auto* cells = DrawnCells();
  ASSERT_NE(cells, nullptr);
  EXPECT_EQ(cells->kind, Vantor::System::kPrimitiveTriangles);
  // Cells are 2 pixels wide and high, which makes 50 columns by 20 rows, each cell drawn as two
  // triangles of six points.
  ASSERT_EQ(cells->count, 50u * 20 * 6);
  ASSERT_EQ(spectrogram->positions.size(), 50u);
  // The view shows 10 frames a pixel and a column is 2 pixels wide, so the second column is looked
  // up at frame 20.
  EXPECT_EQ(spectrogram->positions[1], 20.0);
  ASSERT_EQ(spectrogram->lastBands.size(), 20u);
  // Bands are spaced evenly by ratio from 50 Hz to 20 kHz, a factor of 400 over 20 rows. The first
  // is 50 * 400^0.05, about 67.5 Hz, and the last is the upper limit itself.
  EXPECT_NEAR(spectrogram->lastBands[0], 50 * std::pow(400.0, 0.05), 0.01);
  EXPECT_NEAR(spectrogram->lastBands[19], 20000, 2);
  const float alphas[] = {0, 0.25f, 1, 0};
  for (unsigned int row = 0; row < 4; ++row) {
    // Points are stored column by column, so the first cells of the list are the rows of column 0,
    // each 1 / 20 = 0.05 units high.
    const auto& corner = cells->points[6 * row];
    EXPECT_FLOAT_EQ(corner.Get<0>().x, 0);
    EXPECT_FLOAT_EQ(corner.Get<0>().y, row * 0.05f);
    EXPECT_EQ(corner.Get<1>().red, 0.2f);
    EXPECT_EQ(corner.Get<1>().alpha, alphas[row]) << "row " << row;
  }
  // The second column starts after the 20 cells of the first. Its fifth point is the corner away
  // from the origin: two columns of 20 frames put it at x = 40.
  const auto& far = cells->points[6 * 20 + 4].Get<0>();
  EXPECT_FLOAT_EQ(far.x, 40) << "the second column's far edge";
  EXPECT_FLOAT_EQ(far.y, 0.05f);
}

TEST_F(WaveformDisplayTest, ASpectrogramInALowDisplayIsAnEmptyGraphic) {
  Reference<ScriptedSpectrogram> spectrogram(new (Vantor::Heap{}) ScriptedSpectrogram());
  mDisplay->SetContent(*spectrogram);
  mView->Show(0, 1000, {100, 40}, 1);
  // Only the display is low; the view keeps its 40 pixels. The graphic is still made but has no
  // points, and the spectrogram is not asked for a single column, whereas a waveform in a narrow
  // display leaves no graphic at all.
  Align({100, 4});
  const auto* cells = DrawnCells();
  ASSERT_NE(cells, nullptr);
  EXPECT_EQ(cells->count, 0u);
  EXPECT_TRUE(spectrogram->positions.empty());
}

TEST_F(WaveformDisplayTest, TheSpectrogramColourDefaultsToOpaqueBlack) {
  Reference<ScriptedSpectrogram> spectrogram(new (Vantor::Heap{}) ScriptedSpectrogram());
  mDisplay->SetContent(*spectrogram);
  mView->Show(0, 1000, {10, 10}, 1);
  Align({10, 10});
  const auto* cells = DrawnCells();
  ASSERT_NE(cells, nullptr);
  // Checked with an assertion because the next line reads the first point.
  ASSERT_FALSE(cells->points.empty());
  const GLX::Colour colour = cells->points[0].Get<1>();
  EXPECT_EQ(colour.red + colour.green + colour.blue, 0.0f);
  EXPECT_EQ(colour.alpha, 0.5f) << "the amplitude";
}

TEST_F(WaveformDisplayTest, TheStyleColourIsKeptInTheBagAndWhiteWithoutOne) {
  const struct {
    const char* text;
    GLX::Colour colour;
  } cases[] = {
      {nullptr, GLX::kWhite},
      {"255,0,0", {1, 0, 0, 1}},
      {"51,102,153,0", {0.2f, 0.4f, 0.6f, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "no colour");
    Reference<GLX::Style> style(new (Vantor::Heap{}) GLX::Style(1.0f, Vantor::Key32("Wave")));
    if (c.text) Setter<Vantor::CString>::Set(*style, WaveformDisplay::kColour, Vantor::CString(c.text));
    mDisplay->SetStyle(*style);
    Align({10, 10});
    // The fallback is black, so white in the first case proves that the layout stored a colour and
    // that this is not merely the default of the lookup.
    const GLX::Colour kept = Setter<GLX::Colour>::Get(*mDisplay, WaveformDisplay::kColour, GLX::kBlack);
    EXPECT_FLOAT_EQ(kept.red, c.colour.red);
    EXPECT_FLOAT_EQ(kept.green, c.colour.green);
    EXPECT_FLOAT_EQ(kept.blue, c.colour.blue);
    EXPECT_FLOAT_EQ(kept.alpha, c.colour.alpha);
  }
}

TEST_F(WaveformDisplayTest, ChildrenCoverTheDisplay) {
  // The child is given neither a position nor a size; both values checked below come from the
  // display's layout pass.
  Reference<GLX::Object> child(new (Vantor::Heap{}) GLX::Object());
  child->SetParent(*mDisplay);
  Reference<FixedWaveform> waveform(new (Vantor::Heap{}) FixedWaveform(44100, Frames(1000, Silence), {}));
  Show(*waveform, 10, 120, 60);
  EXPECT_EQ(child->GetPosition(), (Point{0, 0}));
  EXPECT_EQ(child->GetSize(), (Size{120, 60}));
}

// In a zoomable view port laid out by itself: the band follows the view it shows, a column a pixel.
TEST_F(WaveformDisplayTest, InAZoomableViewPortTheBandCoversTheVisibleFrames) {
  Reference<GLX::ViewPort> port(new (Vantor::Heap{}) GLX::ViewPort(true, false, false));
  Reference<WaveformDisplay> display(new (Vantor::Heap{}) WaveformDisplay(WaveformDisplay::kID));
  port->SetContent(*display);
  Reference<FixedWaveform> waveform(new (Vantor::Heap{}) FixedWaveform(44100, Frames(30000, Silence), {}));
  display->SetContent(*waveform, 0);
  port->SetSize({300, 100});
  // The port lays itself out here without the fixture's view. Its body is given the port's size by
  // hand after each refresh, so the second pass works with the measured size.
  for (int pass = 0; pass < 2; ++pass) {
    GLX::Core::Object::Internal::Refresh(*port);
    port->GetBody().SetSize(port->GetSize());
  }
  // Shows 3000 frames from frame 3000 on. The checks below read offset and range back from the
  // view, so they hold for whatever view the port settled on.
  port->GetView().SetView({3000, 0}, {3000, 2});
  GLX::Core::Object::Internal::Refresh(*port);
  const GLX::ViewPort::View& view = port->GetView();
  // The view must have been measured by now, otherwise the column count taken from its width would
  // mean nothing.
  ASSERT_LT(view.GetViewSize().width, GLX::kLarge.width);
  const auto* graphic = Setter<Vantor::System::Graphic>::Get(*display, Vantor::Key32(), nullptr);
  ASSERT_NE(graphic, nullptr);
  const auto& call = renderer.calls.back();
  // Here the last recorded call is used directly, so it is first confirmed to belong to this
  // display's graphic.
  ASSERT_EQ(call.graphic, graphic);
  const unsigned int columns = static_cast<unsigned int>(view.GetViewSize().width);
  ASSERT_EQ(call.points.size(), 12u * columns);
  // The band starts at the left edge of the view and ends at its right edge, so frames outside the
  // view get no columns.
  EXPECT_FLOAT_EQ(call.points.front().x, view.GetOffset().x);
  EXPECT_NEAR(call.points.back().x, view.GetOffset().x + view.GetViewRange().width, 0.01f);
}

}  // namespace
}  // namespace DSP
