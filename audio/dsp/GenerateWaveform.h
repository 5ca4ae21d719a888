#pragma once

#include "audio/dsp/Sample.h"

#include "framework/system/BitmapInfo.h"
#include "framework/system/Graphic.h"

namespace DSP {

/// Paints length frames of channel of sample from frame start into
/// picture's pixels, one column per pixel of the width its info gives, as a
/// waveform display's band would show them: the background everywhere, the
/// foreground from each column's minimum to its maximum (at least one row, at
/// the zero line). Row 0 is amplitude -1; amplitudes beyond ±1 stop at the
/// edge. The pixel array is grown to the picture's size; only 3- and 4-byte
/// formats are painted. A channel the sample has no plane for paints as silence.
void GenerateWaveform(const Sample& sample, unsigned int channel, float start, float length,
                      const Vantor::System::Colour& background, const Vantor::System::Colour& foreground,
                      Vantor::System::ExportedBitmap& picture);

}  // namespace DSP
