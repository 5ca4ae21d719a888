#pragma once

#include "framework/core/AutoNull.h"
#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/core/Singleton.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/MemoryReader.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/render/tests/Bytes.h"
#include "framework/gui/render/tests/RecordingRenderer.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/NullInstances.h"
#include "framework/system/Renderer.h"

#include <map>
#include <string>
#include <vector>

// A desktop whose renderer makes bitmaps that keep what they are given, and
// a file system that serves encoded images by name from memory: what the
// bitmap and image tests open, retrieve and cut up.

namespace Vantor::GLX::Testing {

/// A bitmap canvas that keeps what it is given, and the access depth of
/// its renderer at each call.
class WrittenCanvas final : public System::Canvas {
 public:
  explicit WrittenCanvas(const unsigned int& depth) : mDepth(depth) {}

  bool SetSize(const System::Size<int>& size, int density) override {
    mSize = size;
    mDensity = density;
    sizedInAccess = mDepth > 0;
    return true;
  }
  const System::Size<int>& GetSize() const override { return mSize; }
  int GetPixelDensity() const override { return mDensity; }
  void Write(const System::BitmapInfo& info, const ArrayViewOfType<const unsigned char>& pixels) override {
    written = info;
    writtenPixels = AsString(pixels);
    writtenInAccess = mDepth > 0;
  }
  void SetCurrent() override {}
  void Flush() override {}
  void SetClip(int, int, int, int) override {}
  System::Graphic& CreateTextures(const System::Rect<float>*, const System::Rect<float>*, unsigned int) const override {
    return *Vantor::Detail::NullInstance<System::Graphic>::instance;
  }
  System::ExportedBitmap ExportBitmap() const override { return {}; }
  const System::Size<float>& GetPixelSize() const override { return mPixelSize; }

  System::BitmapInfo written{};
  std::string writtenPixels;
  bool sizedInAccess = false;
  bool writtenInAccess = false;

 private:
  const unsigned int& mDepth;
  System::Size<int> mSize{};
  int mDensity = 0;
  System::Size<float> mPixelSize{1, 1};
};

/// Makes written canvases for CreateBitmap and notes how it was asked.
class BitmapRenderer final : public System::Renderer {
 public:
  struct Request {
    bool alpha;
    bool mipmap;
    bool inAccess;
    WrittenCanvas* canvas;
  };

  Key32 GetType() const override { return Key32("Bitmaps"); }
  Configuration GetConfiguration() const override { return {}; }
  bool Status() const override { return true; }
  void BeginAccess() override { ++depth; }
  void EndAccess() override { --depth; }
  System::Canvas& CreateCanvas(void*) override { return *Vantor::Detail::NullInstance<System::Canvas>::instance; }
  System::Canvas& CreateBitmap(bool alpha, bool mipmap) override {
    WrittenCanvas* canvas = new (Heap{}) WrittenCanvas(depth);
    requests.push_back({alpha, mipmap, depth > 0, canvas});
    return *canvas;
  }
  System::Graphic& CreatePrimitives(System::Primitive, const ArrayViewOfType<const System::Point<float>>&,
                                    unsigned char, float) override {
    return *Vantor::Detail::NullInstance<System::Graphic>::instance;
  }
  System::Graphic& CreatePrimitives(System::Primitive, const ArrayViewOfType<const System::ColouredPoint>&,
                                    unsigned char, float) override {
    return *Vantor::Detail::NullInstance<System::Graphic>::instance;
  }
  void Clear(const System::Colour&) override {}
  void EnableBlend(bool) override {}
  void SetMask(const System::Graphic&, const System::Transform&, bool) override {}
  void ClearMask() override {}
  System::Canvas* GetCurrent() override { return nullptr; }
  System::Canvas& CreateBitmap(const System::BitmapInfo&, const unsigned char*, unsigned int, bool) override {
    return *Vantor::Detail::NullInstance<System::Canvas>::instance;
  }

  unsigned int depth = 0;
  std::vector<Request> requests;
};

/// Serves the bytes of each name it holds, counting the opens of each; every
/// other name it does not know.
class NamedBytes final : public File::FileSystem::Locator {
 public:
  bool OnOpen(WString& path, File::InStream& stream, std::uint64_t& time) const override {
    const auto found = files.find(std::wstring(path.GetData(), path.GetSize()));
    if (found == files.end()) return false;
    ++opens[found->first];
    stream = File::ReadMemory(Bytes(found->second));
    time = 1;
    return true;
  }

  std::map<std::wstring, std::string> files;
  mutable std::map<std::wstring, unsigned int> opens;
};

/// The rectangle of the bitmap an image's graphic shows, when it is one
/// texture drawn over the unit square as images are; null otherwise.
inline const Rect* UnitTexture(const System::Graphic& graphic) {
  const auto* textures = dynamic_cast<const RecordedTextures*>(&graphic);
  if (!textures || textures->sources.size() != 1 || textures->targets[0] != Rect{0, 0, 1, 1}) return nullptr;
  return &textures->sources[0];
}

/// A desktop over a renderer (the recording renderer, whose bitmaps are
/// MemoryBitmaps, unless a test needs the access depth BitmapRenderer notes)
/// and a pool whose only locator is a NamedBytes, with the toolkit's null
/// instances alive.
template <class R = RecordingRenderer>
struct BitmapDesktop {
  BitmapDesktop() {
    const File::FileSystem::Lock lock(pool->GetFileSystem());
    files->Attach(lock, false);
  }
  ~BitmapDesktop() {
    // The pool's bitmaps go before the renderer that made them is let go.
    {
      const File::FileSystem::Lock lock(pool->GetFileSystem());
      files->Detach(lock);
      pool->Flush(lock);
    }
    desktop = nullptr;
  }

  Reference<Vantor::Object, false> fileLibrary{&File::AquireLibrary(Vantor::AquireLibrary())};
  Reference<File::ResourcePool, false> pool{
      File::ResourcePool::Create("Bitmap tests", *File::FileSystem::Create(true)).Get()};
  Reference<R, false> renderer{new (Heap{}) R()};
  Reference<Core::Desktop, false> desktop{&Core::Desktop::Aquire(*pool, *renderer)};
  Reference<Vantor::Object, false> nulls{&Vantor::Detail::The<Vantor::Detail::AutoLibrary<kLibraryKey>>::Aquire()};
  Reference<NamedBytes, false> files{new (Heap{}) NamedBytes()};
};

}  // namespace Vantor::GLX::Testing
