#include "framework/system/Renderer.h"

// The drawing objects callers get when there is no renderer: they draw
// nothing and make nothing but each other. Each is one static instance that
// is not heap-owned, so references to it never destroy it.

namespace Vantor::System::Common {

namespace {

constexpr Size<int> kZeroSize{};
// One pixel per drawing unit, matching the density of 1 the null canvas reports.
constexpr Size<float> kUnitPixelSize{1, 1};

}  // namespace

/// Draws nothing.
class NullGraphic final : public Graphic {
 public:
  constexpr NullGraphic() noexcept = default;

  void Render(const Transform&, const Colour&) const override {}
};

constinit NullGraphic gNullGraphic;

/// Takes any size, keeps nothing and gives back an empty picture.
class NullCanvas final : public Canvas {
 public:
  constexpr NullCanvas() noexcept = default;

  bool SetSize(const Size<int>&, int) override { return true; }
  const Size<int>& GetSize() const override { return kZeroSize; }
  int GetPixelDensity() const override { return 1; }
  void Write(const BitmapInfo&, const ArrayViewOfType<const unsigned char>&) override {}
  void SetCurrent() override {}
  void Flush() override {}
  void SetClip(int, int, int, int) override {}
  Graphic& CreateTextures(const Rect<float>*, const Rect<float>*, unsigned int) const override { return gNullGraphic; }
  ExportedBitmap ExportBitmap() const override {
    return ExportedBitmap(BitmapInfo{0, 0, 2, 1}, Array<unsigned char>());
  }
  const Size<float>& GetPixelSize() const override { return kUnitPixelSize; }
};

constinit NullCanvas gNullCanvas;

/// Stands in when no renderer was created: it reports no type and no
/// working state, and every creator answers the null canvas or graphic.
class NullRenderer final : public Renderer {
 public:
  constexpr NullRenderer() noexcept = default;

  Key32 GetType() const override { return Key32(0u); }
  Configuration GetConfiguration() const override { return Configuration(); }
  bool Status() const override { return false; }
  void BeginAccess() override {}
  void EndAccess() override {}
  Canvas& CreateCanvas(void*) override { return gNullCanvas; }
  Canvas& CreateBitmap(bool, bool) override { return gNullCanvas; }
  Graphic& CreatePrimitives(Primitive, const ArrayViewOfType<const Point<float>>&, unsigned char, float) override {
    return gNullGraphic;
  }
  Graphic& CreatePrimitives(Primitive, const ArrayViewOfType<const ColouredPoint>&, unsigned char, float) override {
    return gNullGraphic;
  }
  void Clear(const Colour&) override {}
  void EnableBlend(bool) override {}
  void SetMask(const Graphic&, const Transform&, bool) override {}
  void ClearMask() override {}
  Canvas* GetCurrent() override { return nullptr; }
  Canvas& CreateBitmap(const BitmapInfo&, const unsigned char*, unsigned int, bool) override { return gNullCanvas; }
};

constinit NullRenderer gNullRenderer;

}  // namespace Vantor::System::Common

namespace Vantor::Detail {
template <>
constinit System::Renderer* NullInstance<System::Renderer>::instance = &System::Common::gNullRenderer;
template <>
constinit System::Canvas* NullInstance<System::Canvas>::instance = &System::Common::gNullCanvas;
template <>
constinit System::Graphic* NullInstance<System::Graphic>::instance = &System::Common::gNullGraphic;
}  // namespace Vantor::Detail
