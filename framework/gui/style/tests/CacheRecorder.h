#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/style/tests/QuietCanvas.h"
#include "framework/gui/style/tests/RendererRecorder.h"
#include "framework/system/Renderer.h"

#include <deque>
#include <sstream>
#include <string>

// What the cached renderer asks of the system renderer and of its bitmaps,
// written into the same list of events as the layers and children:
// "bitmap b1 alpha 1", "b1 size 101 20 density 2", "b1 current",
// "clear 0,0,0,0", "b1 flush", "blending premultiplied", "render b1 at 10,5
// scale 100,20 opacity 1 colour 1,1,1,1"...

namespace Vantor::GLX::Testing {

inline std::string Numbers(std::initializer_list<float> values, const char* between = ",") {
  std::ostringstream text;
  text.precision(9);
  bool first = true;
  for (float value : values) {
    text << (first ? "" : between) << value;
    first = false;
  }
  return text.str();
}

/// A bitmap's texture graphic: writes down where it is drawn.
class RecordingTexture final : public System::Graphic {
 public:
  explicit RecordingTexture(std::string bitmapName) : name(std::move(bitmapName)) {}
  void Render(const System::Transform& transform, const System::Colour& colour) const override {
    gEvents.push_back("render " + name + " at " + Numbers({transform.offsetX, transform.offsetY}) + " scale " +
                      Numbers({transform.scaleX, transform.scaleY}) + " opacity " + Numbers({transform.opacity}) +
                      " colour " + Numbers({colour.red, colour.green, colour.blue, colour.alpha}));
  }
  const std::string name;
};

/// A canvas that writes down what is asked of it under its name; sizes it
/// refuses when told to, as a bitmap past the texture limit does.
class RecordingBitmap final : public QuietCanvas {
 public:
  RecordingBitmap(std::string bitmapName, System::Size<int> size) noexcept
      : QuietCanvas(size), name(std::move(bitmapName)), mSize(size) {}

  bool SetSize(const System::Size<int>& size, int density) override {
    gEvents.push_back(name + " size " + std::to_string(size.width) + " " + std::to_string(size.height) + " density " +
                      std::to_string(density));
    if (refuseSizes) return false;
    mSize = {size.width < 1 ? 1 : size.width, size.height < 1 ? 1 : size.height};
    return true;
  }
  const System::Size<int>& GetSize() const override { return mSize; }
  void SetCurrent() override { gEvents.push_back(name + " current"); }
  void Flush() override { gEvents.push_back(name + " flush"); }
  void SetClip(int x, int y, int width, int height) override {
    gEvents.push_back(name + " clip " + Numbers({float(x), float(y), float(width), float(height)}, " "));
  }
  System::Graphic& CreateTextures(const Rect* sources, const Rect* targets, unsigned int count) const override {
    gEvents.push_back(name + " textures " + Numbers({sources->x, sources->y, sources->width, sources->height}, " ") +
                      " onto " + Numbers({targets->x, targets->y, targets->width, targets->height}, " ") + " count " +
                      std::to_string(count));
    return *new (Heap{}) RecordingTexture(name);
  }

  const std::string name;
  bool refuseSizes = false;

 private:
  System::Size<int> mSize;
};

/// A system renderer that draws into recording bitmaps (b1, b2... in the
/// order they are made) and can render to a texture.
class CacheRecorder final : public System::Renderer {
 public:
  Key32 GetType() const override { return Key32(0u); }
  Configuration GetConfiguration() const override {
    Configuration configuration;
    configuration.Insert(System::kRenderToTextureOption, 1);
    return configuration;
  }
  bool Status() const override { return true; }
  void BeginAccess() override {}
  void EndAccess() override {}
  System::Canvas& CreateCanvas(void*) override { return *Vantor::Detail::NullInstance<System::Canvas>::instance; }
  System::Canvas& CreateBitmap(bool alpha, bool mipmap) override {
    const std::string name = "b" + std::to_string(++bitmaps);
    gEvents.push_back("bitmap " + name + " alpha " + std::to_string(alpha) + " mipmap " + std::to_string(mipmap));
    RecordingBitmap& bitmap = *new (Heap{}) RecordingBitmap(name, {1, 1});
    bitmap.refuseSizes = refuseSizes;
    return bitmap;
  }
  System::Graphic& CreatePrimitives(System::Primitive, const ArrayViewOfType<const System::Point<float>>&,
                                    unsigned char, float) override {
    return mGraphics.emplace_back();
  }
  System::Graphic& CreatePrimitives(System::Primitive, const ArrayViewOfType<const System::ColouredPoint>&,
                                    unsigned char, float) override {
    return mGraphics.emplace_back();
  }
  void Clear(const System::Colour& colour) override {
    gEvents.push_back("clear " + Numbers({colour.red, colour.green, colour.blue, colour.alpha}));
  }
  void EnableBlend(bool on) override { gEvents.push_back(on ? "blend on" : "blend off"); }
  void SetBlending(System::Blending blending) override {
    gEvents.push_back(blending == System::Blending::kPremultiplied ? "blending premultiplied" : "blending straight");
  }
  void SetMask(const System::Graphic&, const System::Transform&, bool) override {}
  void ClearMask() override {}
  System::Canvas* GetCurrent() override { return nullptr; }
  System::Canvas& CreateBitmap(const System::BitmapInfo&, const unsigned char*, unsigned int, bool) override {
    return CreateBitmap(true, false);
  }

  unsigned int bitmaps = 0;
  /// Handed to every bitmap made from now on.
  bool refuseSizes = false;

 private:
  class Quiet final : public System::Graphic {
   public:
    void Render(const System::Transform&, const System::Colour&) const override {}
  };
  std::deque<Quiet> mGraphics;
};

}  // namespace Vantor::GLX::Testing
