#pragma once

#include "audio/dsp/Waveform.h"

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/gui/tree/Geometry.h"

// The two shapes a waveform display draws of one channel, in content
// coordinates (x in frames from the display's start frame, y = amplitude + 1):
//
//   shape     when                          points
//   --------  ----------------------------  -------------------------------------------
//   line      fewer than ~6 frames a pixel  a strip, one point per pixel: the frame of
//                                           larger magnitude under it (a tie: the minimum)
//   band      otherwise                     a triangle list, 12 points per pixel column
//                                           between the column's top and bottom, read
//                                           from the frames or from the peak table
//
// Both read only the visible part, so their cost follows the window, not the
// sample. They write into the caller's array, which keeps its capacity: once
// it has grown nothing is allocated. Main thread.

namespace DSP {

/// What the builders read of a view port's view: x of the offset, the width
/// of the view range (both in frames), pixels per frame, and the view size in
/// pixels.
struct WaveformWindow {
  float offset = 0;
  float range = 0;
  float pixelScale = 1;
  float width = 0;
  float height = 0;
};

/// The line strip through frames (the whole channel) as window shows it,
/// the display starting at frame start. Windows of frames are clamped to
/// the channel; a point over none lies on the zero line.
void GenerateLines(Vantor::ArrayViewOfType<const float> frames, float start, const WaveformWindow& window,
                   Vantor::Array<Vantor::GLX::Point>& out);

/// The band of ⌊window.width⌋ columns over values (frames, or peaks spread
/// evenly over length frames), the display starting at frame start. A column
/// is at least 2 / window.height above the zero line, so silence shows as a
/// line one pixel high. out is emptied first; when it cannot grow it stays
/// empty.
void GeneratePolygons(Vantor::ArrayViewOfType<const float> values, float start, float length,
                      const WaveformWindow& window, Vantor::Array<Vantor::GLX::Point>& out);
void GeneratePolygons(Vantor::ArrayViewOfType<const Waveform::Peak> values, float start, float length,
                      const WaveformWindow& window, Vantor::Array<Vantor::GLX::Point>& out);

}  // namespace DSP
