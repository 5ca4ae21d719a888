#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/render/tests/MemoryBitmap.h"
#include "framework/gui/tree/Geometry.h"
#include "framework/system/RefillableGraphic.h"
#include "framework/system/Renderer.h"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace Vantor::GLX::Testing {

class RecordingRenderer;

/// A graphic of the recording renderer; it draws nothing. A plain list takes
/// refills while its renderer allows them.
class RecordedGraphic final : public System::RefillableGraphic {
 public:
  explicit RecordedGraphic(RecordingRenderer& renderer) : mRenderer(renderer) {}

  void Render(const System::Transform&, const System::Colour&) const override {}
  bool Refill(const ArrayViewOfType<const Point>& points) override;

 private:
  RecordingRenderer& mRenderer;
};

/// Records every CreatePrimitives call and answers each with a graphic of
/// its own (not heap-owned: it lives as long as the
/// renderer). It also writes down, in order, every access bracket, status
/// query, configuration read and primitive list ("primitives <kind> <point
/// count> <options>"), and answers with the status and configuration a test
/// gives it. Its bitmaps are MemoryBitmaps, each kept in bitmaps (the
/// renderer holds one reference) in the order they were made.
class RecordingRenderer final : public System::Renderer {
 public:
  struct Call {
    System::Primitive kind;
    const Point* data;
    std::vector<Point> points;
    unsigned char options;
    float lineWidth;
    const System::Graphic* graphic;
  };

  /// A list of coloured points: where they were read from, how many, and a
  /// copy of them.
  struct ColouredCall {
    System::Primitive kind;
    const System::ColouredPoint* data;
    unsigned int count;
    const System::Graphic* graphic;
    unsigned char options;
    float lineWidth;
    std::vector<System::ColouredPoint> points;
  };

  /// A SetMask: the mask, its transform and whether it was inverted.
  struct MaskCall {
    const System::Graphic* mask;
    System::Transform transform;
    bool invert;
  };

  std::vector<Call> calls;
  std::vector<ColouredCall> colouredCalls;
  /// Every SetMask; it and ClearMask also go to events ("SetMask <invert>", "ClearMask").
  std::vector<MaskCall> masks;
  std::vector<Reference<MemoryBitmap, false>> bitmaps;
  mutable std::vector<std::string> events;
  /// With trackCanvases set: "CreateBitmap <alpha> <mipmap>", "Clear <r> <g> <b> <a>" (levels 0 to 255) and
  /// the calls of the bitmaps made since (MemoryBitmap::Track), in order, and GetCurrent answers current.
  bool trackCanvases = false;
  std::vector<std::string> canvasCalls;
  System::Canvas* current = nullptr;
  bool status = true;
  Configuration configuration;
  /// With refills set, a plain list's Refill puts the new points into the
  /// call that made it (its vector keeps its capacity, so a warmed-up refill
  /// allocates nothing) and counts it in refilled; no event is written. Off,
  /// and for a call no longer recorded, the list cannot be refilled.
  bool refills = false;
  unsigned int refilled = 0;

  Key32 GetType() const override { return Key32(0u); }
  Configuration GetConfiguration() const override {
    events.emplace_back("GetConfiguration");
    return configuration;
  }
  bool Status() const override {
    events.emplace_back("Status");
    return status;
  }
  void BeginAccess() override { events.emplace_back("BeginAccess"); }
  void EndAccess() override { events.emplace_back("EndAccess"); }
  System::Canvas& CreateCanvas(void*) override { return NullCanvas(); }
  System::Canvas& CreateBitmap(bool alpha, bool mipmap) override {
    MemoryBitmap& bitmap = *bitmaps.emplace_back(new (Heap{}) MemoryBitmap(alpha, mipmap));
    if (!trackCanvases) return bitmap;
    canvasCalls.push_back("CreateBitmap " + std::to_string(alpha) + " " + std::to_string(mipmap));
    bitmap.Track(canvasCalls, current);
    return bitmap;
  }
  System::Graphic& CreatePrimitives(System::Primitive kind, const ArrayViewOfType<const Point>& points,
                                    unsigned char options, float lineWidth) override {
    System::Graphic& graphic = mGraphics.emplace_back(*this);
    calls.push_back(
        {kind, points.GetData(), std::vector<Point>(points.begin(), points.end()), options, lineWidth, &graphic});
    events.push_back("primitives " + std::to_string(kind) + " " + std::to_string(points.GetSize()) + " " +
                     std::to_string(options));
    return graphic;
  }
  /// What a RecordedGraphic's Refill does.
  bool Refill(const System::Graphic& list, const ArrayViewOfType<const Point>& points) {
    if (!refills) return false;
    const auto made =
        std::find_if(calls.rbegin(), calls.rend(), [&](const Call& call) { return call.graphic == &list; });
    if (made == calls.rend()) return false;
    made->data = points.GetData();
    made->points.assign(points.begin(), points.end());
    ++refilled;
    return true;
  }
  System::Graphic& CreatePrimitives(System::Primitive kind, const ArrayViewOfType<const System::ColouredPoint>& points,
                                    unsigned char options, float lineWidth) override {
    System::Graphic& graphic = mGraphics.emplace_back(*this);
    colouredCalls.push_back({kind, points.GetData(), points.GetSize(), &graphic, options, lineWidth,
                             std::vector<System::ColouredPoint>(points.begin(), points.end())});
    return graphic;
  }
  void Clear(const Colour& colour) override {
    if (!trackCanvases) return;
    canvasCalls.push_back("Clear " + Level(colour.red) + " " + Level(colour.green) + " " + Level(colour.blue) + " " +
                          Level(colour.alpha));
  }
  void EnableBlend(bool) override {}
  void SetMask(const System::Graphic& mask, const System::Transform& transform, bool invert) override {
    masks.push_back({&mask, transform, invert});
    events.push_back(std::string("SetMask ") + (invert ? "1" : "0"));
  }
  void ClearMask() override { events.emplace_back("ClearMask"); }
  System::Canvas* GetCurrent() override { return trackCanvases ? current : nullptr; }
  System::Canvas& CreateBitmap(const System::BitmapInfo& info, const unsigned char* pixels, unsigned int byteCount,
                               bool mipmap) override {
    MemoryBitmap& bitmap = *bitmaps.emplace_back(new (Heap{}) MemoryBitmap(info.format >= 2, mipmap));
    bitmap.SetSize({info.width, info.height}, info.density);
    bitmap.Write(info, {pixels, byteCount});
    return bitmap;
  }

 private:
  static std::string Level(float level) { return std::to_string(static_cast<int>(level * 255 + 0.5f)); }
  static System::Canvas& NullCanvas() { return *Vantor::Detail::NullInstance<System::Canvas>::instance; }

  std::deque<RecordedGraphic> mGraphics;
};

inline bool RecordedGraphic::Refill(const ArrayViewOfType<const Point>& points) {
  return mRenderer.Refill(*this, points);
}

}  // namespace Vantor::GLX::Testing
