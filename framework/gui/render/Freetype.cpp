#include "framework/gui/render/Freetype.h"

#include "framework/core/Singleton.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace Vantor::GLX::Detail {

Freetype& Freetype::Aquire() { return Vantor::Detail::The<Freetype>::Aquire(); }

// A library that does not start stays null: no face opens, so every font
// made meanwhile is the null font.
Freetype::Freetype() {
  if (FT_Init_FreeType(&mLibrary) != 0) mLibrary = nullptr;
}

Freetype::~Freetype() {
  while (Buffer* buffer = mBuffers.GetFirst()) mBuffers.Remove(*buffer);
  if (mLibrary) FT_Done_FreeType(mLibrary);
}

FT_FaceRec_* Freetype::OpenFace(ArrayViewOfType<const unsigned char> bytes) const {
  if (!mLibrary || bytes.Empty()) return nullptr;
  FT_Open_Args arguments{};
  arguments.flags = FT_OPEN_MEMORY;
  arguments.memory_base = bytes.GetData();
  arguments.memory_size = static_cast<FT_Long>(bytes.GetSize());
  FT_Face face = nullptr;
  if (FT_Open_Face(mLibrary, &arguments, 0, &face) != 0) return nullptr;
  return face;
}

Freetype::Buffer& Freetype::TakeBuffer() {
  Buffer* buffer = mBuffers.GetFirst();
  if (!buffer) buffer = new (Heap{}) Buffer();
  // The caller's retain, taken before the unlink lets the pool's go.
  buffer->Retain();
  mBuffers.Remove(*buffer);
  return *buffer;
}

void Freetype::PutBack(Buffer& buffer) noexcept {
  mBuffers.Add(buffer);
  buffer.Release();
}

}  // namespace Vantor::GLX::Detail
