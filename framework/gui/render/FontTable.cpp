#include "framework/gui/render/FontTable.h"

#include "framework/core/Assert.h"
#include "framework/core/AutoNull.h"
#include "framework/gui/tree/NullInstances.h"

#include <new>

namespace Vantor::GLX::Detail {

namespace {

/// Width 0, the null graphic.
class NullFontText final : public Font::Text {
 public:
  float GetWidth() const override { return 0; }
};

/// Height and tail 0, every width 0, the null text.
class NullFont final : public Font {
 public:
  HeightAndTail GetHeightAndTail() const override { return {}; }
  float GetTextWidth(WStringView) const override { return 0; }
  Text& CreateText(WStringView, Point, Size) const override {
    return *Vantor::Detail::NullInstance<Font::Text>::instance;
  }
};

// The fonts' null instances are the library's, like every toolkit null.
Vantor::Detail::AutoNullInPlace<kLibraryKey, NullFontText, Font::Text> gNullFontText(kNullRankRenderer);
Vantor::Detail::AutoNullInPlace<kLibraryKey, NullFont, Font> gNullFont(kNullRankRenderer);

struct Storage {
  explicit Storage(File::ResourcePool& pool) : pool(pool) {}

  FontTable table;
  Array<Font::FaceDesc> faces;
  File::ResourcePool& pool;
};

/// Static room, built and ended by the library, as the workspaces have.
union StorageBlock {
  constexpr StorageBlock() noexcept : none() {}
  ~StorageBlock() {}
  unsigned char none;
  Storage storage;
};

constinit StorageBlock gBlock;
constinit bool gCreated = false;

}  // namespace

void CreateFonts(File::ResourcePool& pool) {
  VANTOR_ASSERT(!gCreated);
  ::new (static_cast<void*>(&gBlock.storage)) Storage(pool);
  gCreated = true;
}

void ReleaseFonts() noexcept {
  if (!gCreated) return;
  gBlock.storage.~Storage();
  gCreated = false;
}

FontTable& GetFontTable() noexcept {
  VANTOR_ASSERT(gCreated);
  return gBlock.storage.table;
}

Array<Font::FaceDesc>& GetFaceScratch() noexcept {
  VANTOR_ASSERT(gCreated);
  return gBlock.storage.faces;
}

File::ResourcePool& GetFontPool() noexcept {
  VANTOR_ASSERT(gCreated);
  return gBlock.storage.pool;
}

}  // namespace Vantor::GLX::Detail
