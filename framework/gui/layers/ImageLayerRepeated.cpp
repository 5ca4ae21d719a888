#include "framework/core/Allocator.h"
#include "framework/core/NullInstance.h"
#include "framework/core/TBinder.h"
#include "framework/gui/layers/ImageLayerCommon.h"
#include "framework/gui/layers/LayerClip.h"
#include "framework/gui/layers/LayerTransform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

// The repeated strategy ("fit: repeat"): the layer box filled with copies of
// the image edge to edge from its top-left corner, cut by a clip at its far
// edges. The align pass builds all tiles as one graphic of the image's
// canvas, in object units; the draw pass is one clip and one render.
//
//   pass   what
//   -----  ---------------------------------------------------------------
//   align  refresh as the common strategy (colour, image S); the layer box
//          into position and size; trunc(max(side, 0) / tile) + 1 columns
//          and rows, row by row, each source (0, 0, iw, ih) of S's canvas
//          and destination (x + j iw, y + i ih, iw, ih); the mesh image
//          (S's canvas, the graphic, the box's size) replaces S
//   draw   clipped to the box, the mesh at the matrix as it is, tinted
//
// No tiles, and the null image in the state, for an image on the null
// canvas (nothing to show), a tile side that is not finite and above 0, or
// more than kMaxTiles tiles.

namespace Vantor::GLX::Detail {

namespace {

/// The most tiles one mesh may hold: a 1920 x 1080 box of 2 x 2 tiles needs
/// half of it, and its block of 2 x 16 bytes a tile stays at 32 MiB.
constexpr std::uint64_t kMaxTiles = std::uint64_t{1} << 20;

/// Tiles along a side of extent: the whole ones that fit and one more.
/// Above kMaxTiles when there are too many, or the extent is not a number;
/// 0 for a tile side that is not finite and above 0.
std::uint64_t TilesAlong(float extent, float tile) noexcept {
  if (!(tile > 0) || !std::isfinite(tile)) return 0;
  const float whole = std::max(extent, 0.0f) / tile;
  if (!(whole < static_cast<float>(kMaxTiles))) return kMaxTiles + 1;
  return static_cast<std::uint64_t>(whole) + 1;
}

/// The 2n tile records of one align pass, sources then destinations, in
/// one block of the standard allocator, given back however the pass ends.
class TileBlock {
 public:
  explicit TileBlock(unsigned int count)
      : mAllocator(Vantor::Detail::GetGlobalAllocator()),
        mRects(static_cast<Rect*>(mAllocator.Allocate(std::uint64_t{2} * count * sizeof(Rect), {}))),
        mCount(count) {
    if (!mRects) throw std::bad_alloc();
  }
  ~TileBlock() { mAllocator.OnFree(mRects); }
  TileBlock(const TileBlock&) = delete;
  TileBlock& operator=(const TileBlock&) = delete;

  Rect* Sources() const noexcept { return mRects; }
  Rect* Destinations() const noexcept { return mRects + mCount; }

 private:
  Vantor::Detail::Allocator& mAllocator;
  Rect* mRects;
  unsigned int mCount;
};

/// The mesh that repeats source over box, or the null image when there
/// are no tiles to make.
Reference<const Image> Tile(const Image& source, const Rect& box) {
  System::Canvas& canvas = source.GetCanvas();
  if (&canvas == Vantor::Detail::NullInstance<System::Canvas>::instance) return ImageLayer::NullImage();
  const Size& tile = source.GetSize();
  const std::uint64_t columns = TilesAlong(box.width, tile.width);
  const std::uint64_t rows = TilesAlong(box.height, tile.height);
  // Each factor is at most kMaxTiles + 1, so the product does not overflow.
  const std::uint64_t count = columns * rows;
  if (count == 0 || count > kMaxTiles) return ImageLayer::NullImage();
  const TileBlock block(static_cast<unsigned int>(count));
  Rect* from = block.Sources();
  Rect* to = block.Destinations();
  for (std::uint64_t i = 0; i < rows; ++i) {
    for (std::uint64_t j = 0; j < columns; ++j) {
      *from++ = {0, 0, tile.width, tile.height};
      *to++ = {box.x + static_cast<float>(j) * tile.width, box.y + static_cast<float>(i) * tile.height,
                        tile.width, tile.height};
    }
  }
  System::Graphic& graphic =
      canvas.CreateTextures(block.Sources(), block.Destinations(), static_cast<unsigned int>(count));
  return Reference<const Image>(new (Heap{}) Image(canvas, graphic, {box.width, box.height}));
}

}  // namespace

template <bool kIndent, bool kWidth, bool kHeight, bool kDynamic, bool kAutoFit>
class ImageLayer::TextureImplementation final : public CommonImplementation<kIndent, kWidth, kHeight, kDynamic, kAutoFit> {
  using Common = CommonImplementation<kIndent, kWidth, kHeight, kDynamic, kAutoFit>;

 public:
  using Common::Common;

  void OnAlign(GLX::Object& object, Reference<Vantor::Object>& state, float&) const override {
    ObjectData& data = this->Refresh(object, static_cast<ObjectData&>(*state));
    const Rect box = Common::LayerBox(object.GetSize(), this->GetRecord());
    data.position = {box.x, box.y};
    data.size = {box.width, box.height};
    // The source image goes as the mesh made from it replaces it.
    data.image = Tile(*data.image, box);
  }

  void OnDraw(Core::Matrix& matrix, const Size&, Vantor::Object& state, bool) const override {
    const ObjectData& data = static_cast<const ObjectData&>(state);
    const LayerClip clip(matrix, data.position, data.size);
    // The mesh is in object units already: the matrix as it is.
    data.image->GetGraphic().Render(TransformOf(matrix), this->ColourOf(data));
  }
};

template <bool kIndent, bool kWidth, bool kHeight, bool kDynamic, bool kAutoFit>
const Layer& ImageLayer::MakeRepeated(const Record& record) {
  return *new (Heap{}) TextureImplementation<kIndent, kWidth, kHeight, kDynamic, kAutoFit>(record);
}

namespace {

struct RepeatedBinder {
  using Function = const Layer& (*)(const ImageLayer::Record& record);
  template <bool... kFlags>
  static constexpr Function Bind() noexcept {
    return &ImageLayer::MakeRepeated<kFlags...>;
  }
};

}  // namespace

extern const void* const kImageRepeatedMembers;
const void* const kImageRepeatedMembers = &Vantor::Detail::TBinder<RepeatedBinder, 5>::kFunctions;

}  // namespace Vantor::GLX::Detail
