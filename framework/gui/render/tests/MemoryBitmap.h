#pragma once

#include "framework/gui/tree/Geometry.h"
#include "framework/system/Canvas.h"

#include <string>
#include <vector>

namespace Vantor::GLX::Testing {

/// A graphic of textured regions of a memory bitmap: it keeps the
/// rectangles it was made with and draws nothing.
class RecordedTextures final : public System::Graphic {
 public:
  RecordedTextures(const Rect* sourceRects, const Rect* targetRects, unsigned int count)
      : sources(sourceRects, sourceRects + count), targets(targetRects, targetRects + count) {}
  void Render(const System::Transform& transform, const System::Colour& colour) const override {
    renders.push_back({transform, colour});
  }

  std::vector<Rect> sources;
  std::vector<Rect> targets;
  /// Every Render call, in order.
  struct Rendered {
    System::Transform transform;
    System::Colour colour;
  };
  mutable std::vector<Rendered> renders;
};

/// The recording renderer's bitmap: it keeps what it is told (its size and
/// density as asked, every upload with its bytes) and makes RecordedTextures.
class MemoryBitmap final : public System::Canvas {
 public:
  struct Upload {
    System::BitmapInfo info;
    std::vector<unsigned char> bytes;
  };

  MemoryBitmap(bool withAlpha, bool withMipmaps) noexcept : alpha(withAlpha), mipmap(withMipmaps) {}

  bool SetSize(const System::Size<int>& newSize, int newDensity) override {
    size = newSize;
    density = newDensity;
    ++sizings;
    Log("SetSize " + std::to_string(size.width) + " " + std::to_string(size.height) + " " + std::to_string(density));
    return true;
  }
  const System::Size<int>& GetSize() const override { return size; }
  int GetPixelDensity() const override { return density; }
  void Write(const System::BitmapInfo& info, const ArrayViewOfType<const unsigned char>& pixels) override {
    uploads.push_back({info, std::vector<unsigned char>(pixels.begin(), pixels.end())});
  }
  void SetCurrent() override {
    if (!calls) return;
    Log("SetCurrent " + name);
    *current = this;
  }
  void Flush() override {
    if (!calls) return;
    Log("Flush " + name);
    *current = nullptr;
  }
  void SetClip(int x, int y, int width, int height) override { clips.push_back({x, y, width, height}); }
  System::Graphic& CreateTextures(const Rect* sources, const Rect* targets, unsigned int count) const override {
    for (unsigned int i = 0; i < count; ++i)
      Log("CreateTextures " + RectText(sources[i]) + " to " + RectText(targets[i]));
    lastTextures = new (Heap{}) RecordedTextures(sources, targets, count);
    return *lastTextures;
  }
  System::ExportedBitmap ExportBitmap() const override { return {}; }
  const System::Size<float>& GetPixelSize() const override { return mPixelSize; }

  /// From now on SetSize, SetCurrent, Flush and CreateTextures are written
  /// to log under the bitmap's name, and SetCurrent and Flush keep current
  /// (the renderer's current canvas) as a canvas does.
  void Track(std::vector<std::string>& log, System::Canvas*& renderersCurrent) noexcept {
    calls = &log;
    current = &renderersCurrent;
  }

  /// The last upload; the test checks there was one.
  const Upload& GetLastUpload() const { return uploads.back(); }

  const bool alpha;
  const bool mipmap;
  System::Size<int> size{};
  int density = 0;
  /// SetSize calls.
  unsigned int sizings = 0;
  std::vector<Upload> uploads;
  /// Every clip set, in order.
  std::vector<System::Rect<int>> clips;
  /// The graphic CreateTextures made last; it lives while its holder keeps it.
  mutable RecordedTextures* lastTextures = nullptr;
  /// The name the tracked calls are logged under.
  std::string name = "bitmap";

 private:
  static std::string RectText(const Rect& rect) {
    return std::to_string(static_cast<int>(rect.x)) + " " + std::to_string(static_cast<int>(rect.y)) + " " +
           std::to_string(static_cast<int>(rect.width)) + " " + std::to_string(static_cast<int>(rect.height));
  }
  void Log(std::string call) const {
    if (calls) calls->push_back(std::move(call));
  }

  std::vector<std::string>* calls = nullptr;
  System::Canvas** current = nullptr;
  System::Size<float> mPixelSize{1, 1};
};

}  // namespace Vantor::GLX::Testing
