#include "audio/dsp/SpectrogramGeometry.h"

#include "audio/dsp/EnvelopeAHDSR.h"
#include "audio/dsp/Exp2Table.h"

#include <algorithm>
#include <cmath>

namespace DSP {

namespace {

/// ln 50 and ln 400: the rows run from 50 Hz up 400 times, to 20 kHz.
constexpr float kLowestLog = 3.912023f;
constexpr float kSpanLog = 5.991464f;
/// The most coloured points an align may ask for (about a 4K screen's
/// worth twice over); a larger view is taken as garbage and draws nothing.
constexpr float kMaxPoints = 1 << 24;

using Vantor::System::ColouredPoint;

/// A flat cell from (x0, y0) to (x1, y1): the two triangles of a one-colour
/// gradient, in the same vertex order, written in place. Appending its six
/// vertices one at a time took most of a full-screen pass.
ColouredPoint* AddCell(ColouredPoint* out, const Vantor::GLX::Colour& colour, float x0, float y0, float x1,
                       float y1) noexcept {
  *out++ = ColouredPoint(Vantor::GLX::Point{x0, y0}, colour);
  *out++ = ColouredPoint(Vantor::GLX::Point{x0, y1}, colour);
  *out++ = ColouredPoint(Vantor::GLX::Point{x1, y0}, colour);
  *out++ = ColouredPoint(Vantor::GLX::Point{x1, y0}, colour);
  *out++ = ColouredPoint(Vantor::GLX::Point{x1, y1}, colour);
  *out++ = ColouredPoint(Vantor::GLX::Point{x0, y1}, colour);
  return out;
}

/// An amplitude as an alpha: into [0, 1], and nothing for a NaN.
float Alpha(float amplitude) noexcept { return amplitude > 0 ? std::min(amplitude, 1.0f) : 0.0f; }

}  // namespace

void RowFrequencies(float height, Vantor::Array<float>& out) {
  out.Clear();
  if (!(height >= 2) || height > kMaxPoints) return;
  const unsigned int rows = static_cast<unsigned int>(height) / 2;
  out.SetSizeForOverwrite(rows);
  for (unsigned int i = 0; i < rows; ++i) {
    const float t = static_cast<float>(i + 1) * 2 / height;
    out[i] = TableExp2((kLowestLog + kSpanLog * t) * OtherConstants::kLog2_mult);
  }
}

void GenerateSpectrogramCells(const Spectrogram& spectrogram, float length, const SpectrogramWindow& window,
                              Vantor::ArrayViewOfType<const float> frequencies, Vantor::Array<float>& amplitudes,
                              const Vantor::GLX::Colour& colour, Vantor::Array<Vantor::System::ColouredPoint>& out) {
  out.Clear();
  const float dx = 2 * window.pixel.width, dy = 2 * window.pixel.height;
  const float end = window.offset + std::min(length, window.range);
  const unsigned int rows = frequencies.GetSize();
  if (!(dx > 0) || !(dy > 0) || !((end - window.offset) / dx * static_cast<float>(rows) * 6 <= kMaxPoints)) return;
  unsigned int columns = 0;
  for (float x = window.offset; x < end; x += dx) ++columns;
  // Six points a 2 × 2 pixel cell: a screenful, or the columns the loop below makes.
  const float screen = std::clamp(window.size.width * 1.5f * window.size.height, 0.0f, kMaxPoints);
  out.Reserve(std::max(static_cast<unsigned int>(screen), columns * rows * 6));
  out.SetSizeForOverwrite(columns * rows * 6);
  amplitudes.SetSizeForOverwrite(rows);
  Vantor::GLX::Colour cell = colour;
  ColouredPoint* at = out.GetData();
  unsigned int column = 0;
  for (float x = window.offset; x < end && column < columns; x += dx, ++column) {
    // A spectrogram without rows leaves the amplitudes alone: those cells stay clear.
    std::fill(amplitudes.begin(), amplitudes.end(), 0.0f);
    spectrogram.GetAmplitudes(x, frequencies, amplitudes);
    float y = 0;
    for (unsigned int i = 0; i < rows; ++i, y += dy) {
      cell.alpha = Alpha(amplitudes[i]);
      at = AddCell(at, cell, x, y, x + dx, y + dy);
    }
  }
}

}  // namespace DSP
