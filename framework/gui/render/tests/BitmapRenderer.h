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

class WrittenCanvas;

/// A texture of a written canvas: what CreateTextures was asked for.
class TextureGraphic final : public System::Graphic {
 public:
  TextureGraphic(const WrittenCanvas& canvas, const System::Rect<float>& source, const System::Rect<float>& target,
                 unsigned int count)
      : canvas(&canvas), source(source), target(target), count(count) {}
  void Render(const System::Transform&, const System::Colour&) const override {}

  const WrittenCanvas* canvas;
  System::Rect<float> source;
  System::Rect<float> target;
  unsigned int count;
};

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
  /// A graphic of the first source and target, each call its own.
  System::Graphic& CreateTextures(const System::Rect<float>* sources, const System::Rect<float>* targets,
                                  unsigned int count) const override {
    return *new (Heap{}) TextureGraphic(*this, count ? sources[0] : System::Rect<float>{},
                                        count ? targets[0] : System::Rect<float>{}, count);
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

/// A desktop over a bitmap renderer and a pool whose only locator is a
/// NamedBytes, with the toolkit's null instances alive.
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
  Reference<BitmapRenderer, false> renderer{new (Heap{}) BitmapRenderer()};
  Reference<Core::Desktop, false> desktop{&Core::Desktop::Aquire(*pool, *renderer)};
  Reference<Vantor::Object, false> nulls{&Vantor::Detail::The<Vantor::Detail::AutoLibrary<kLibraryKey>>::Aquire()};
  Reference<NamedBytes, false> files{new (Heap{}) NamedBytes()};
};

}  // namespace Vantor::GLX::Testing
