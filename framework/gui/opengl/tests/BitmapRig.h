#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/opengl/AbstractBitmap.h"
#include "framework/gui/opengl/tests/LogCapture.h"
#include "framework/gui/opengl/tests/RecordingGL.h"
#include "framework/gui/opengl/tests/TestRenderer.h"

#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Vantor::System::Common::Testing {

using Calls = std::vector<std::string>;

// The GL values the bitmaps' calls take.
inline constexpr unsigned int kTexture2D = 0x0DE1;
inline constexpr unsigned int kFramebuffer = 0x8D40;
inline constexpr unsigned int kReadFramebuffer = 0x8CA8;
inline constexpr unsigned int kRenderbuffer = 0x8D41;
using BitmapReference = Reference<OpenGL::AbstractBitmap, false>;

/// A member of the bitmap family by its entry in the factory table, its flags worked out at run time: bit 0
/// the shader path, bit 1 framebuffer objects, bit 2 mipmaps.
struct Member {
  unsigned int entry;

  bool Shader() const { return (entry & 1) != 0; }
  bool Framebuffer() const { return (entry & 2) != 0; }
  bool Mipmap() const { return (entry & 4) != 0; }
  /// The renderer flags that make the member.
  unsigned char Flags() const { return static_cast<unsigned char>(entry & 3); }
  int MinFilter() const { return Mipmap() ? 0x2701 : 0x2600; }
  int MagFilter() const { return Mipmap() ? 0x2601 : 0x2600; }
  std::string Name() const { return "entry " + std::to_string(entry); }
};

inline constexpr unsigned int kMembers = 8;

/// The class the entry's factory must make.
const std::type_info& ClassOf(unsigned int entry);
/// The pixel format and the held framebuffer of a bitmap of any member.
unsigned int FormatOf(const OpenGL::AbstractBitmap& bitmap);
unsigned int HeldFramebufferOf(const OpenGL::AbstractBitmap& bitmap);

/// A recorded GL whose size limits allow framebuffer objects (textures up to maxTextureSize), a log capture
/// and a test renderer started on them with the flags; the bitmaps' viewport set-up writes down what it is
/// given ("BottomLeftViewPort(w, h, density)") unless realViewPort. Bitmaps it makes must go before it.
class BitmapRig {
 public:
  explicit BitmapRig(unsigned char flags, int maxTextureSize = 8192, bool realViewPort = false);

  /// A new bitmap of the renderer, through CreateBitmap.
  BitmapReference Make(bool alpha, bool mipmap);
  Calls TakeCalls() { return std::exchange(recording.calls, {}); }

  RecordingGL recording;
  LogCapture lines;
  TestRenderer renderer;
};

}  // namespace Vantor::System::Common::Testing
