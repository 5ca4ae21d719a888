#include "framework/gui/opengl/OpenGL.h"

#include "framework/core/Conversions.h"
#include "framework/core/StringHelpers.h"
#include "framework/gui/opengl/Canvas.h"
#include "framework/gui/opengl/CheckGLError.h"
#include "framework/gui/opengl/GLConstants.h"
#include "framework/gui/opengl/GLFunctions.h"
#include "framework/gui/opengl/LegacyMatrix.h"
#include "framework/gui/opengl/ShaderMatrix.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Log.h"

#include <cmath>
#include <utility>

namespace Vantor::System::Common {

namespace {

/// Framebuffer objects need textures and renderbuffers at least this large, in pixels.
constexpr int kMinFramebufferSize = 4096;
/// Room the pools start with, so that giving names back does not reallocate in ordinary use.
constexpr unsigned int kPoolRoom = 1024;
constexpr unsigned int kRenderBufferRoom = 8;

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

/// The GL's text, or an empty one where it has none (no context current).
CStringView GetText(unsigned int name) {
  const auto* text = reinterpret_cast<const char*>(gl.glGetString(name));
  return text ? CStringView(text) : CStringView();
}

/// Deletes every free name of the pool and empties its list.
void DeleteFreeNames(OpenGL::Objects& pool) {
  pool.deleteNames(static_cast<int>(pool.freeNames.GetSize()), pool.freeNames.GetData());
  pool.freeNames.Clear();
}

// Straight colours are weighed by their alpha, and the alpha written is the coverage so far (the source's plus
// what it leaves of the destination's): so a bitmap drawn into from transparent holds its picture weighed by its
// alpha, which kPremultiplied draws back. A window's alpha is never shown.
void Blend(Blending blending) {
  if (blending == Blending::kPremultiplied)
    gl.glBlendFunc(GL::kOne, GL::kOneMinusSrcAlpha);
  else
    gl.glBlendFuncSeparate(GL::kSrcAlpha, GL::kOneMinusSrcAlpha, GL::kOne, GL::kOneMinusSrcAlpha);
}

}  // namespace

void OpenGL::Private::DeinitNull(OpenGL&) noexcept {}

void OpenGL::Private::glBindFramebuffer_NULL(unsigned int, unsigned int) noexcept {}

void OpenGL::Private::GenerateMipmap(unsigned int target) { gl.glTexParameteri(target, GL::kGenerateMipmap, 1); }

OpenGL::OpenGL() : pathRelease(&Private::DeinitNull) {
  for (unsigned int i = 0; i < 16; ++i) st_matrixcache[i] = kIdentity[i];
}

OpenGL::~OpenGL() = default;

void OpenGL::Init(unsigned char requested) {
  CheckGLError check("OpenGL::Init");
  Debug::Detail::Print(log, Debug::kLogTrace, "Vendor:", GetText(GL::kVendor));
  Debug::Detail::Print(log, Debug::kLogTrace, "Renderer:", GetText(GL::kRenderer));
  flags = requested;
  SetFixedState();
  LimitFramebuffers();

  bufferNames.generateNames = gl.glGenBuffers;
  bufferNames.deleteNames = gl.glDeleteBuffers;
  bufferNames.freeNames.Reserve(kPoolRoom);
  textureNames.generateNames = gl.glGenTextures;
  textureNames.deleteNames = gl.glDeleteTextures;
  textureNames.freeNames.Reserve(kPoolRoom);

  if (flags & kFramebufferFlag) {
    gl.glGenFramebuffers(1, &ownFramebuffer);
    renderBuffers.Reserve(kRenderBufferRoom);
  } else {
    // Even on a GL with framebuffer objects: the binds of bitmaps and window canvases then do nothing.
    gl.glBindFramebuffer = &Private::glBindFramebuffer_NULL;
  }
  if (!gl.glGenerateMipmap) gl.glGenerateMipmap = &Private::GenerateMipmap;
  InstallPath();
}

// Depth is never used; scissoring stays on for the renderer's whole life.
void OpenGL::SetDrawingState() {
  gl.glDisable(GL::kDepthTest);
  gl.glEnable(GL::kScissorTest);
  gl.glEnable(GL::kBlend);
  Blend(Blending::kStraight);
  gl.glLineStipple(1, 0x5555);
  gl.glTexEnvi(GL::kTextureEnv, GL::kTextureEnvMode, GL::kModulate);
}

void OpenGL::SetFixedState() {
  SetDrawingState();
  gl.glPixelStorei(GL::kUnpackAlignment, 1);
  gl.glPixelStorei(GL::kPackAlignment, 1);
  gl.glColorMask(GL::kTrue, GL::kTrue, GL::kTrue, GL::kTrue);
}

// Both queries write the same integer, so a GL that rejects the renderbuffer query leaves the texture limit
// to decide alone.
void OpenGL::LimitFramebuffers() {
  int limit = 0;
  gl.glGetIntegerv(GL::kMaxTextureSize, &limit);
  const int textureLimit = limit;
  maxTextureSize = textureLimit;
  gl.glGetIntegerv(GL::kMaxRenderbufferSize, &limit);
  if ((textureLimit < limit ? textureLimit : limit) < kMinFramebufferSize) flags &= ~kFramebufferFlag;
}

void OpenGL::InstallPath() {
  if (flags & kShaderFlag) {
    viewportBottomLeft = &ShaderMatrix::InitViewPort<false>;
    viewportTopLeft = &ShaderMatrix::InitViewPort<true>;
    pathRelease = &ShaderMatrix::Deinit;
    if (ShaderMatrix::Init(*this)) return;
    // The programs' info logs are in the log by now.
    pathRelease(*this);
    flags &= ~kShaderFlag;
  }
  viewportBottomLeft = &LegacyMatrix::InitViewPort<false>;
  viewportTopLeft = &LegacyMatrix::InitViewPort<true>;
  pathRelease = &LegacyMatrix::Deinit;
  LegacyMatrix::Init(*this);
}

void OpenGL::Deinit() {
  CheckGLError check("OpenGL::Deinit");
  for (RenderBuffer& entry : renderBuffers) {
    gl.glDeleteRenderbuffers(1, &entry.depthStencil);
    gl.glDeleteRenderbuffers(1, &entry.colour);
    gl.glDeleteFramebuffers(1, &entry.framebuffer);
  }
  if (ownFramebuffer) gl.glDeleteFramebuffers(1, &ownFramebuffer);
  if (whiteTexture) textureNames.Give(std::exchange(whiteTexture, 0u));
  DeleteFreeNames(textureNames);
  DeleteFreeNames(bufferNames);
  pathRelease(*this);
}

float OpenGL::GetVersion() {
  const CStringView text = GetText(GL::kVersion);
  Debug::Detail::Print(log, Debug::kLogTrace, "GL_VERSION", Enclose(CString(text), '"', '"'));
  for (unsigned int space = 0; space < text.GetSize(); ++space) {
    if (text[space] != ' ') continue;
    // To one decimal, a half going to the even neighbour.
    const float tenths = std::nearbyint(ToFloat(Slice(text, 0, space)) * 10.0f);
    return tenths * 0.1f;
  }
  return 0;
}

// A plain substring search, blind to letter case and to the spaces between the names.
bool OpenGL::CheckExtension(const ArrayViewOfType<const char>& name) {
  const CStringView text = GetText(GL::kExtensions);
  Debug::Detail::Print(log, Debug::kLogTrace, "GL_EXTENSIONS", text);
  if (name.GetSize() > text.GetSize()) return false;
  for (unsigned int at = 0; at + name.GetSize() <= text.GetSize(); ++at)
    if (Detail::MatchesAt<FoldedMatch>(text.GetData() + at, name)) return true;
  return false;
}

Key32 OpenGL::GetType() const { return Key32("OpenGL"); }

void OpenGL::EndAccess() {
  inAccess = false;
  currentCanvas = nullptr;
  drawnArea = nullptr;
}

void OpenGL::Clear(const Colour& colour) {
  gl.glClearColor(colour.red, colour.green, colour.blue, colour.alpha);
  gl.glClear(GL::kColorBufferBit);
  if (!drawnArea) return;
  // A window canvas's clip is in its pixels, from the top edge.
  Canvas& canvas = *static_cast<Canvas*>(currentCanvas);
  canvas.AddCleared();
  const Rect<int>& clip = canvas.GetClip();
  const auto density = static_cast<float>(canvas.GetPixelDensity());
  drawnArea->Add({static_cast<float>(clip.x) / density, static_cast<float>(clip.y) / density,
                  static_cast<float>(clip.x + clip.width) / density, static_cast<float>(clip.y + clip.height) / density});
}

Area OpenGL::Place(const Area& extent, const Transform& transform, float pad) noexcept {
  const float x0 = extent.left * transform.scaleX + transform.offsetX;
  const float x1 = extent.right * transform.scaleX + transform.offsetX;
  const float y0 = extent.top * transform.scaleY + transform.offsetY;
  const float y1 = extent.bottom * transform.scaleY + transform.offsetY;
  return {(x0 < x1 ? x0 : x1) - pad, (y0 < y1 ? y0 : y1) - pad, (x0 < x1 ? x1 : x0) + pad, (y0 < y1 ? y1 : y0) + pad};
}

void OpenGL::EnableBlend(bool enable) {
  if (enable)
    gl.glEnable(GL::kBlend);
  else
    gl.glDisable(GL::kBlend);
}

void OpenGL::SetBlending(Blending blending) { Blend(blending); }

System::Canvas* OpenGL::GetCurrent() { return currentCanvas; }

// The stencil starts at 0 inside the clip (ClearMask); REPLACE stays in force while masked, so a fragment
// that passes the test writes back the value already there. Colour writes are off while the mask graphic is
// drawn and no path discards fragments, so its colour, opacity and the blending state do not matter.
void OpenGL::SetMask(const Graphic& mask, const Transform& transform, bool invert) {
  static constexpr Colour kMaskColour{1, 1, 1, 1};
  CheckGLError check("SetMask");
  gl.glEnable(GL::kStencilTest);
  gl.glColorMask(GL::kFalse, GL::kFalse, GL::kFalse, GL::kFalse);
  gl.glStencilFunc(GL::kAlways, 1, ~0u);
  gl.glStencilOp(GL::kKeep, GL::kKeep, GL::kReplace);
  mask.Render(transform, kMaskColour);
  gl.glColorMask(GL::kTrue, GL::kTrue, GL::kTrue, GL::kTrue);
  gl.glStencilFunc(GL::kEqual, invert ? 0 : 1, ~0u);
}

// The scissor test stays on, so the clear reaches only the current clip.
void OpenGL::ClearMask() {
  gl.glDisable(GL::kStencilTest);
  gl.glClear(GL::kStencilBufferBit);
}

}  // namespace Vantor::System::Common
