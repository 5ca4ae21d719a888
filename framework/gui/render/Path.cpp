#include "framework/gui/render/Path.h"

#include "framework/gui/render/Builder.h"

#include <bit>
#include <cstdint>
#include <limits>

namespace Vantor::GLX::Detail {

namespace {

/// Two points closer than this (squared) have no usable direction: the
/// reciprocal square root of a smaller square is infinite.
constexpr float kMinSquare = std::numeric_limits<float>::min();
/// Unit directions carry about 1e-7 of error each, so a sum of the incoming
/// and outgoing direction shorter than 1e-5 cannot be told from zero: the
/// path turns fully back there.
constexpr float kReversalSquare = 1e-10f;

bool Coincide(Point a, Point b) noexcept {
  const Point d = a - b;
  return !(Dot(d, d) >= kMinSquare);
}

/// The points a stroke runs through: the input, divided by the scale for the
/// scaled forms, read past the points that coincide with the one before.
template <bool kScaled>
class PathReader {
 public:
  PathReader(ArrayViewOfType<const Point> points, const Size& scale) noexcept
      : mPoints(points), mEnd(points.GetSize()) {
    if constexpr (kScaled) mReciprocal = {Reciprocal(scale.width), Reciprocal(scale.height)};
  }

  Point At(unsigned int index) const noexcept {
    if constexpr (kScaled)
      return mPoints[index] * mReciprocal;
    else
      return mPoints[index];
  }
  unsigned int End() const noexcept { return mEnd; }

  /// The first point after index that does not coincide with it, or End().
  unsigned int Next(unsigned int index) const noexcept {
    const Point from = At(index);
    unsigned int next = index + 1;
    while (next < mEnd && Coincide(At(next), from)) ++next;
    return next;
  }

  /// For a closed path: drops the points at the end that come back onto the
  /// first one and returns the last point left (0 when only the first is).
  unsigned int CloseOnFirst() noexcept {
    for (;;) {
      unsigned int last = 0;
      for (unsigned int i = Next(0); i < mEnd; i = Next(i)) last = i;
      if (last == 0 || !Coincide(At(last), At(0))) return last;
      mEnd = last;
    }
  }

 private:
  ArrayViewOfType<const Point> mPoints;
  unsigned int mEnd;
  Size mReciprocal{};
};

/// The offsets at a vertex: at the end of the segment coming in and at the
/// start of the one going out.
struct Joint {
  Point end;
  Point start;
};

template <bool kScaled>
class Stroker {
 public:
  Stroker(Array<Point>& out, float width, const Size& scale) noexcept
      : mOut(out), mHalfWidth(width * 0.5f), mScale(scale) {}

  /// The first segment, a to b (in direction ab), with offset at a.
  void Start(Point a, Point b, Point ab, Point offset) noexcept {
    mA = a;
    mB = b;
    mDirection = ab;
    mOffset = offset;
  }
  /// The path goes on to c: the segment so far ends in the joint at its end,
  /// and the next one runs from there to c.
  void TurnTo(Point c) {
    const Point bc = Unit(c - mB);
    const Joint joint = Join(mDirection, bc);
    Segment(mA, mB, mOffset, joint.end);
    mOffset = joint.start;
    mA = mB;
    mB = c;
    mDirection = bc;
  }
  /// The last segment, ending with offset.
  void Finish(Point offset) { Segment(mA, mB, mOffset, offset); }
  Point GetDirection() const noexcept { return mDirection; }

  void Segment(Point a, Point b, Point atA, Point atB) {
    const Point first = Scaled(a - atA);
    const Point far = Scaled(b + atB);
    Point* segment = Extend(mOut, 6);
    segment[0] = first;
    segment[1] = Scaled(a + atA);
    segment[2] = far;
    segment[3] = far;
    segment[4] = Scaled(b - atB);
    segment[5] = first;
  }

  Point SquareEnd(Point direction) const noexcept { return Perp(direction) * mHalfWidth; }

  /// The mitre shared by both segments, or a square end for each where the
  /// path turns fully back (the mitre would be infinite).
  Joint Join(Point in, Point out) const noexcept {
    const Point sum = in + out;
    const float square = Dot(sum, sum);
    if (!(square > kReversalSquare)) return {SquareEnd(in), SquareEnd(out)};
    const Point bisector = sum * ReciprocalSqrt(square);
    const Point mitre = Perp(bisector) * (mHalfWidth / Dot(bisector, out));
    return {mitre, mitre};
  }

 private:
  Point Scaled(Point point) const noexcept {
    if constexpr (kScaled)
      return point * mScale;
    else
      return point;
  }

  Array<Point>& mOut;
  float mHalfWidth;
  Size mScale;
  Point mA;
  Point mB;
  Point mDirection;
  Point mOffset;
};

/// Two points: the collinear points at 1/4 and 3/4 between them split the
/// stroke into three segments, all with square offsets.
template <bool kScaled>
void StrokeInThirds(Stroker<kScaled>& stroker, Point a, Point b) {
  const Point d = b - a;
  const Point quarter = a + d * 0.25f;
  const Point threeQuarters = a + d * 0.75f;
  const Point offset = stroker.SquareEnd(Unit(d));
  stroker.Segment(a, quarter, offset, offset);
  stroker.Segment(quarter, threeQuarters, offset, offset);
  stroker.Segment(threeQuarters, b, offset, offset);
}

template <bool kScaled>
void StrokeOpen(Stroker<kScaled>& stroker, const PathReader<kScaled>& path) {
  if (path.End() < 2) return;
  const unsigned int second = path.Next(0);
  if (second == path.End()) return;
  const Point a = path.At(0);
  const Point b = path.At(second);
  unsigned int next = path.Next(second);
  if (next == path.End()) {
    StrokeInThirds(stroker, a, b);
    return;
  }
  const Point ab = Unit(b - a);
  stroker.Start(a, b, ab, stroker.SquareEnd(ab));
  for (; next != path.End(); next = path.Next(next)) stroker.TurnTo(path.At(next));
  stroker.Finish(stroker.SquareEnd(stroker.GetDirection()));
}

template <bool kScaled>
void StrokeClosed(Stroker<kScaled>& stroker, PathReader<kScaled>& path) {
  if (path.End() < 2) return;
  const unsigned int last = path.CloseOnFirst();
  if (last == 0) return;
  unsigned int at = path.Next(0);
  const Point a = path.At(0);
  const Point ab = Unit(path.At(at) - a);
  const Joint first = stroker.Join(Unit(a - path.At(last)), ab);
  stroker.Start(a, path.At(at), ab, first.start);
  while (at != 0) {
    at = at == last ? 0 : path.Next(at);
    stroker.TurnTo(path.At(at));
  }
  stroker.Finish(first.end);
}

bool IsNormal(const Size& scale) noexcept {
  return std::bit_cast<std::uint64_t>(scale) == std::bit_cast<std::uint64_t>(kNormal);
}

}  // namespace

template <bool kClosed, bool kScaled, bool kStroked>
void AddPath(Array<Point>& out, ArrayViewOfType<const Point> points, float width, const Size& scale) {
  static_assert(kStroked, "the stroke is the only form");
  MakeRoom(out, 6ull * points.GetSize());
  Stroker<kScaled> stroker(out, width, scale);
  PathReader<kScaled> path(points, scale);
  if constexpr (kClosed)
    StrokeClosed(stroker, path);
  else
    StrokeOpen(stroker, path);
}

template void AddPath<true, false, true>(Array<Point>&, ArrayViewOfType<const Point>, float, const Size&);
template void AddPath<false, false, true>(Array<Point>&, ArrayViewOfType<const Point>, float, const Size&);
template void AddPath<true, true, true>(Array<Point>&, ArrayViewOfType<const Point>, float, const Size&);
template void AddPath<false, true, true>(Array<Point>&, ArrayViewOfType<const Point>, float, const Size&);

void AddPath(Array<Point>& out, ArrayViewOfType<const Point> points, bool closed, float width, const Size& scale) {
  if (IsNormal(scale)) {
    if (closed)
      AddPath<true, false, true>(out, points, width, scale);
    else
      AddPath<false, false, true>(out, points, width, scale);
    return;
  }
  if (closed)
    AddPath<true, true, true>(out, points, width, scale);
  else
    AddPath<false, true, true>(out, points, width, scale);
}

}  // namespace Vantor::GLX::Detail
