#include "framework/gui/render/ImageSet.h"

#include "framework/core/AutoNull.h"
#include "framework/core/UTF8.h"
#include "framework/gui/render/DecodedBitmap.h"
#include "framework/gui/render/RetrieveBitmap.h"
#include "framework/gui/tree/NullInstances.h"

#include <cmath>

namespace Vantor::GLX::Detail {

namespace {

Vantor::Detail::AutoNullInPlace<kLibraryKey, ImageSet> gNullImageSet(kNullRankRenderer);

using Floats = Array<float>;
using Blocks = Array<Reference<Data::Dynamic>>;

constexpr Key32 kPath{"path"};
constexpr Key32 kPixelDensity{"pixel-density"};
constexpr Key32 kAntialias{"antialias"};
constexpr Key32 kTrue{"true"};
constexpr Key32 kTile{"tile"};
constexpr Key32 kRect{"rect"};
constexpr Key32 kFrames{"frames"};

/// The boxed value of T at key, or null.
template <class T>
const T* Find(Data::Dynamic& rule, Key32 key) {
  const ObjectOf<T>* box = Data::Detail::Setter<T>::Find(rule, Data::Detail::Setter<T>::AddressOf(key));
  return box ? &box->GetValue() : nullptr;
}

/// A number of the rule truncated towards zero and held to [low, high]; not a
/// number reads as low. A float beyond an integer's range must not reach the
/// conversion.
long long Truncated(float value, long long low, long long high) noexcept {
  if (!(value >= static_cast<float>(low))) return low;
  if (value >= static_cast<float>(high)) return high;
  return static_cast<long long>(std::trunc(value));
}

/// The four values of rect, or null when it has another count.
const Floats* FourValueRect(Data::Dynamic& block) {
  const Floats* rect = Find<Floats>(block, kRect);
  return rect && rect->GetSize() == 4 ? rect : nullptr;
}

Rect RectOf(const Floats& values) { return {values[0], values[1], values[2], values[3]}; }

/// Puts image under key; a later image of the key replaces it.
void Add(ImageSet& set, Key32 key, Image* image) { set.GetValue().Retrieve(key) = Reference<const Image>(image); }

void Add(ImageSet& set, Key32 key, System::Canvas& canvas, const Rect& rectangle) {
  Add(set, key, new (Vantor::Heap{}) Image(canvas, rectangle));
}

/// The tile grid: tile w[, h] over the rule's four-value rect, else the whole canvas.
void AddTiles(ImageSet& set, Data::Dynamic& rule, const Floats& tile, System::Canvas& canvas) {
  if (tile.Empty()) return;
  constexpr long long kSide = 1LL << 31;
  const long long tileWidth = Truncated(tile[0], 0, kSide);
  const long long tileHeight = Truncated(tile[tile.GetSize() - 1], 0, kSide);
  const System::Size<int>& size = canvas.GetSize();
  long long region[4] = {0, 0, size.width, size.height};
  if (const Floats* rect = FourValueRect(rule))
    for (unsigned int i = 0; i < 4; ++i) region[i] = Truncated((*rect)[i], -kSide, kSide);
  if (tileWidth < 1 || tileHeight < 1 || region[2] < tileWidth || region[3] < tileHeight) return;
  const long long columns = region[2] / tileWidth;
  const long long rows = region[3] / tileHeight;
  if (columns * rows > kMaxTiles) return;
  unsigned int key = 0;
  for (long long row = 0; row < rows; ++row)
    for (long long column = 0; column < columns; ++column)
      Add(set, Key32{key++}, canvas,
          {static_cast<float>(region[0] + column * tileWidth), static_cast<float>(region[1] + row * tileHeight),
           static_cast<float>(tileWidth), static_cast<float>(tileHeight)});
}

/// A list of frames: keys count the elements that have a four-value rect.
void AddFrameList(ImageSet& set, const Blocks& frames, System::Canvas& canvas) {
  unsigned int key = 0;
  for (const Reference<Data::Dynamic>& frame : frames)
    if (const Floats* rect = FourValueRect(*frame)) Add(set, Key32{key++}, canvas, RectOf(*rect));
}

/// Named frames: every block entry with a four-value rect, under its key.
void AddNamedFrames(ImageSet& set, Data::Dynamic& frames, System::Canvas& canvas) {
  for (const auto& entry : frames.GetEntries()) {
    if (!entry.value->IsA<Data::Dynamic>()) continue;
    if (const Floats* rect = FourValueRect(static_cast<Data::Dynamic&>(*entry.value)))
      Add(set, entry.key.GetKey(), canvas, RectOf(*rect));
  }
}

void Fill(ImageSet& set, Data::Dynamic& rule, System::Canvas& canvas, const CString& path) {
  if (const Floats* tile = Find<Floats>(rule, kTile)) return AddTiles(set, rule, *tile, canvas);
  if (const Blocks* list = Find<Blocks>(rule, kFrames)) return AddFrameList(set, *list, canvas);
  if (Data::Dynamic* named = Data::Detail::Setter<Data::Dynamic>::Get(rule, kFrames))
    return AddNamedFrames(set, *named, canvas);
  Add(set, Key32(path.GetView()), new (Vantor::Heap{}) Image(canvas));
}

}  // namespace

Reference<ImageSet> CreateImageSet(Data::Dynamic& rule) {
  const CString* path = Find<CString>(rule, kPath);
  if (!path || path->Empty()) return {};
  const Floats* densities = Find<Floats>(rule, kPixelDensity);
  const long long density = densities && !densities->Empty() ? Truncated((*densities)[0], 1, kMaxBitmapSide) : 1;
  const Key32* antialias = Find<Key32>(rule, kAntialias);
  WString name;
  DecodeUTF8(path->GetView(), name);
  const Reference<System::Canvas> canvas(
      RetrieveBitmap(name.GetView(), static_cast<unsigned int>(density), antialias && *antialias == kTrue));
  const System::Size<int>& size = canvas->GetSize();
  if (static_cast<long long>(size.width) * size.height == 0) return {};
  Reference<ImageSet> set(new (Vantor::Heap{}) ImageSet());
  Fill(*set, rule, *canvas, *path);
  return set;
}

}  // namespace Vantor::GLX::Detail
