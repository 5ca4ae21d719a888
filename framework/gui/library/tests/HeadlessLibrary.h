#pragma once

#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/MemoryReader.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/StyleSheet.h"
#include "framework/gui/render/tests/RecordingRenderer.h"

namespace Vantor::GLX::Testing {

/// A GUI library over a renderer that draws nothing, for programs without
/// a test framework (the fuzz targets and benchmarks), and the reading of
/// a sheet from memory as the pool would hand it over.
class HeadlessLibrary {
 public:
  HeadlessLibrary() {
    Core::Desktop::Aquire(*mPool, mRenderer);
    mLibrary = &AquireLibrary(*mPool, System::Renderer::Configuration());
  }
  ~HeadlessLibrary() {
    Forget();
    mLibrary = nullptr;
  }
  HeadlessLibrary(const HeadlessLibrary&) = delete;
  HeadlessLibrary& operator=(const HeadlessLibrary&) = delete;

  /// The sheet of text at scale 1, under name.
  static Reference<StyleSheet> Read(ArrayViewOfType<const unsigned char> text, WStringView name) {
    File::ResourcePool::Token token;
    token.name = name;
    File::InStream stream(Reference<System::File>(new (Vantor::Heap{}) File::MemoryReader(text)));
    Reference<Vantor::Object> sheet = StyleSheet::Open(token, stream);
    return Reference<StyleSheet>(static_cast<StyleSheet*>(sheet.Get()));
  }

  /// The renderer everything is drawn with (a recording one).
  RecordingRenderer& GetRenderer() noexcept { return mRenderer; }

  /// Drops the sheets the reads included.
  void Forget() {
    const File::FileSystem::Lock lock(mPool->GetFileSystem());
    mPool->Clear(lock, RunTimeTypeIndex<StyleSheet>::value);
  }

 private:
  Reference<Vantor::Object, false> mCore{&Vantor::AquireLibrary()};
  Reference<Vantor::Object, false> mFiles{&File::AquireLibrary(Vantor::AquireLibrary())};
  Reference<File::ResourcePool> mPool{File::ResourcePool::Create("Headless", *File::FileSystem::Create(true))};
  /// Outlives the desktop.
  RecordingRenderer mRenderer;
  Reference<Library, false> mLibrary;
};

}  // namespace Vantor::GLX::Testing
