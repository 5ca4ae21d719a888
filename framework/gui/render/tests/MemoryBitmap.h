#pragma once

#include "framework/gui/tree/Geometry.h"
#include "framework/system/Canvas.h"

#include <vector>

namespace Vantor::GLX::Testing {

/// A graphic of textured regions of a memory bitmap: it keeps the
/// rectangles it was made with and draws nothing.
class RecordedTextures final : public System::Graphic {
 public:
  RecordedTextures(const Rect* sourceRects, const Rect* targetRects, unsigned int count)
      : sources(sourceRects, sourceRects + count), targets(targetRects, targetRects + count) {}
  void Render(const System::Transform&, const System::Colour&) const override {}

  std::vector<Rect> sources;
  std::vector<Rect> targets;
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
    return true;
  }
  const System::Size<int>& GetSize() const override { return size; }
  int GetPixelDensity() const override { return density; }
  void Write(const System::BitmapInfo& info, const ArrayViewOfType<const unsigned char>& pixels) override {
    uploads.push_back({info, std::vector<unsigned char>(pixels.begin(), pixels.end())});
  }
  void SetCurrent() override {}
  void Flush() override {}
  void SetClip(int x, int y, int width, int height) override { clips.push_back({x, y, width, height}); }
  System::Graphic& CreateTextures(const Rect* sources, const Rect* targets, unsigned int count) const override {
    return *new (Heap{}) RecordedTextures(sources, targets, count);
  }
  System::ExportedBitmap ExportBitmap() const override { return {}; }
  const System::Size<float>& GetPixelSize() const override { return mPixelSize; }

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

 private:
  System::Size<float> mPixelSize{1, 1};
};

}  // namespace Vantor::GLX::Testing
