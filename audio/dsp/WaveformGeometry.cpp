#include "audio/dsp/WaveformGeometry.h"

#include <algorithm>
#include <cmath>

#include <xmmintrin.h>

namespace DSP {

namespace {

using Vantor::GLX::Point;

/// Points are made 32 at a time, each block starting from its own exact
/// position, so the rounding of the step never adds up over a long strip.
constexpr unsigned int kBlock = 32;
/// No screen is this many pixels wide: a larger view is taken as garbage,
/// and drawing nothing beats asking for gigabytes of vertices.
constexpr float kMaxPixels = 1 << 20;

/// position as an index into a channel of count values, clamped to [0, count].
unsigned int IndexAt(float position, unsigned int count) noexcept {
  if (!(position > 0)) return 0;
  if (position >= static_cast<float>(count)) return count;
  return static_cast<unsigned int>(position);
}

/// The frame of larger magnitude in [first, end), end > first; a tie gives the minimum.
float Extreme(const float* first, const float* end) noexcept {
  float low = *first, high = *first;
  for (const float* at = first + 1; at < end; ++at) {
    low = std::min(low, *at);
    high = std::max(high, *at);
  }
  return -low < high ? high : low;
}

/// count points of the strip from frame position at, one per step.
Point* LineBlock(Vantor::ArrayViewOfType<const float> frames, float at, float step, unsigned int span, float start,
                 unsigned int count, Point* out) noexcept {
  const float* plane = frames.GetData();
  const unsigned int total = frames.GetSize();
  for (unsigned int i = 0; i < count; ++i) {
    const float position = at + static_cast<float>(i) * step;
    const float floor = std::floor(position);
    const unsigned int first = IndexAt(floor, total);
    const unsigned int end = IndexAt(floor + static_cast<float>(span), total);
    const float value = first < end ? Extreme(plane + first, plane + end) : 0.0f;
    *out++ = {position - start, value + 1};
  }
  return out;
}

/// Widens the lanes of high and low over the floats from at, four at a time
/// while four are left: the first float not scanned. The operands are ordered
/// so that a NaN leaves the extremes as they are.
const float* Scan(const float* at, const float* end, __m128& high, __m128& low) noexcept {
  for (; at + 4 <= end; at += 4) {
    const __m128 values = _mm_loadu_ps(at);
    high = _mm_max_ps(values, high);
    low = _mm_min_ps(values, low);
  }
  return at;
}

float Lane(__m128 vector, int lane) noexcept {
  alignas(16) float lanes[4];
  _mm_store_ps(lanes, vector);
  return lanes[lane];
}

/// A column of frames: each frame counts as both a maximum and a minimum.
void ColumnRange(const float* data, unsigned int first, unsigned int end, float& top, float& bottom) noexcept {
  __m128 high = _mm_set1_ps(top), low = _mm_set1_ps(bottom);
  const float* rest = Scan(data + first, data + end, high, low);
  top = std::max({Lane(high, 0), Lane(high, 1), Lane(high, 2), Lane(high, 3)});
  bottom = std::min({Lane(low, 0), Lane(low, 1), Lane(low, 2), Lane(low, 3)});
  for (; rest < data + end; ++rest) {
    top = std::max(top, *rest);
    bottom = std::min(bottom, *rest);
  }
}

/// A column of (max, min) peaks: the maxima sit in the even lanes, the minima in the odd ones.
void ColumnRange(const Waveform::Peak* data, unsigned int first, unsigned int end, float& top, float& bottom) noexcept {
  static_assert(sizeof(Waveform::Peak) == 2 * sizeof(float));
  __m128 high = _mm_set1_ps(top), low = _mm_set1_ps(bottom);
  const float* floats = reinterpret_cast<const float*>(data);
  const float* rest = Scan(floats + 2 * first, floats + 2 * end, high, low);
  top = std::max(Lane(high, 0), Lane(high, 2));
  bottom = std::min(Lane(low, 1), Lane(low, 3));
  // At most one pair is left.
  if (rest < floats + 2 * end) {
    top = std::max(top, rest[0]);
    bottom = std::min(bottom, rest[1]);
  }
}

template <class T>
void Polygons(Vantor::ArrayViewOfType<const T> values, float start, float length, const WaveformWindow& window,
              Vantor::Array<Point>& out) {
  out.Clear();
  const float width = window.width;
  if (!(width >= 1) || width > kMaxPixels || !(length > 0) || !(window.height > 0)) return;
  const unsigned int columns = static_cast<unsigned int>(width);
  out.SetSizeForOverwrite(12 * columns);
  const float visible = std::min(length, window.range);
  const float perColumn = visible / width;
  // At least one pixel of amplitude above the zero line, so silence still shows.
  const float minimumTop = 2 / window.height;
  const unsigned int count = values.GetSize();
  const float toIndex = static_cast<float>(count) / length;
  const float first = window.offset + start;
  const T* data = values.GetData();
  unsigned int index = IndexAt(std::floor(first * toIndex), count);
  float previousTop = 1 + minimumTop, previousBottom = 1;
  Point* at = out.GetData();
  for (unsigned int c = 0; c < columns; ++c) {
    const float begin = first + static_cast<float>(c) * perColumn;
    const unsigned int end = std::max(index, IndexAt(std::floor((begin + perColumn) * toIndex), count));
    float top = minimumTop, bottom = 0;
    ColumnRange(data, index, end, top, bottom);
    index = end;
    top += 1;
    bottom += 1;
    const float x0 = begin - start, x1 = x0 + perColumn;
    const float lo = std::min(previousTop, top), hi = std::max(previousBottom, bottom);
    // The previous top to this top, the previous bottom to this bottom, then the body between them.
    *at++ = {x0, previousTop};
    *at++ = {previousTop < top ? x1 : x0, top};
    *at++ = {x1, lo};
    *at++ = {x0, previousBottom};
    *at++ = {previousBottom <= bottom ? x0 : x1, hi};
    *at++ = {x1, bottom};
    *at++ = {x0, lo};
    *at++ = {x1, lo};
    *at++ = {x1, hi};
    *at++ = {x0, lo};
    *at++ = {x0, hi};
    *at++ = {x1, hi};
    previousTop = top;
    previousBottom = bottom;
  }
}

}  // namespace

void GenerateLines(Vantor::ArrayViewOfType<const float> frames, float start, const WaveformWindow& window,
                   Vantor::Array<Point>& out) {
  out.Clear();
  const float scale = window.pixelScale;
  const float visible = std::min(static_cast<float>(frames.GetSize()), window.range);
  const float pixels = visible * scale;
  if (!(scale > 0) || !(pixels > 0) || pixels > kMaxPixels) return;
  const float blocks = 0.03125f * pixels;
  const unsigned int whole = static_cast<unsigned int>(blocks);
  const unsigned int rest = static_cast<unsigned int>((blocks - static_cast<float>(whole)) * kBlock);
  const float step = 1 / scale;
  // Never wider than the channel, so the window always fits its integer.
  const unsigned int span = static_cast<unsigned int>(std::min(std::ceil(step), static_cast<float>(frames.GetSize())));
  const float first = window.offset + start;
  out.SetSizeForOverwrite(whole * kBlock + rest);
  Point* at = out.GetData();
  for (unsigned int k = 0; k < whole; ++k)
    at = LineBlock(frames, first + static_cast<float>(k * kBlock) / scale, step, span, start, kBlock, at);
  LineBlock(frames, first + static_cast<float>(whole * kBlock) / scale, step, span, start, rest, at);
}

void GeneratePolygons(Vantor::ArrayViewOfType<const float> values, float start, float length,
                      const WaveformWindow& window, Vantor::Array<Point>& out) {
  Polygons(values, start, length, window, out);
}

void GeneratePolygons(Vantor::ArrayViewOfType<const Waveform::Peak> values, float start, float length,
                      const WaveformWindow& window, Vantor::Array<Point>& out) {
  Polygons(values, start, length, window, out);
}

}  // namespace DSP
