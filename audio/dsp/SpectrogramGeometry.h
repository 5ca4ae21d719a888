#pragma once

#include "audio/dsp/Spectrogram.h"

#include "framework/core/Array.h"
#include "framework/gui/tree/Geometry.h"
#include "framework/system/Renderer.h"

// A spectrogram as a display draws it: cells of 2 × 2 pixels, one row of
// cells per frequency from 50 Hz at the bottom (y = 0) to 20 kHz at the top
// (y = 1), one column per two pixels of the visible frames, each cell the
// display colour with the amplitude there as its alpha. Main thread.

namespace DSP {

/// What the cells read of a view port's view: x of the offset and the width
/// of the view range (frames), the size of one pixel in content units and
/// the view size in pixels.
struct SpectrogramWindow {
  float offset = 0;
  float range = 0;
  Vantor::GLX::Size pixel{1, 1};
  Vantor::GLX::Size size{};
};

/// The row frequencies for a view height h: ⌊h⌋ / 2 of them, row i at
/// 50 Hz × 400^((i + 1) × 2 / h), through the table exponential.
void RowFrequencies(float height, Vantor::Array<float>& out);

/// The cells of spectrogram over length frames as window shows them, at the
/// frequencies, into out (emptied first). amplitudes is scratch space.
void GenerateSpectrogramCells(const Spectrogram& spectrogram, float length, const SpectrogramWindow& window,
                              Vantor::ArrayViewOfType<const float> frequencies, Vantor::Array<float>& amplitudes,
                              const Vantor::GLX::Colour& colour, Vantor::Array<Vantor::System::ColouredPoint>& out);

}  // namespace DSP
