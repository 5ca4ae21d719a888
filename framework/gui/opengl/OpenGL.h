#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/gui/opengl/GLConstants.h"
#include "framework/system/Area.h"
#include "framework/system/OpenGLObjects.h"
#include "framework/system/Renderer.h"

namespace Vantor::System::Common {

static_assert(sizeof(Colour) == 4 * sizeof(float), "GL takes a colour as four packed floats");

/// The platform-independent core of the OpenGL 2.1 renderer: the renderer
/// operations that need no platform, the GL state that every canvas, bitmap,
/// texture and primitive list of the renderer shares, and the one-time set-up
/// of OpenGL. A platform class completes it: it makes a context current, binds
/// the GL functions (gl, GLFunctions.h), measures the GL with GetVersion and
/// CheckExtension, calls Init once with the flags it chose, and Deinit once
/// before it is destroyed, with the context current.
///
/// GL errors are only logged (CheckGLError); nothing here reports a failure.
/// Everything runs on the GUI thread; nothing is locked.
class OpenGL : public Renderer {
 public:
  /// Bits of flags, settled by Init. Bitmaps and primitive lists pick their
  /// variant from them when they are made.
  static constexpr unsigned char kShaderFlag = 1;       ///< the shader path is in force
  static constexpr unsigned char kFramebufferFlag = 2;  ///< bitmaps draw through framebuffer objects

  /// GL name pool of buffers or textures.
  using Objects = OpenGLObjects;

  /// A linked program with the locations of its uniforms (-1 for a name the
  /// program lacks).
  struct ProgramRecord {
    unsigned int program = 0;
    int viewportOrigin = -1;  ///< "g_viewport_origin"
    int viewportSize = -1;    ///< "g_viewport_size"
    int offset = -1;          ///< "g_offset"
    int scale = -1;           ///< "g_scale"
    int colour = -1;          ///< "g_colour"
  };

  /// A framebuffer with its two renderbuffers, lent to bitmaps while they are
  /// drawn into.
  struct RenderBuffer {
    unsigned int width = 0;  ///< in pixels, of both renderbuffers
    unsigned int height = 0;
    unsigned int framebuffer = 0;
    unsigned int colour = 0;        ///< GL_RGBA8, the colour attachment
    unsigned int depthStencil = 0;  ///< GL_DEPTH24_STENCIL8, the depth and stencil attachments
    bool inuse = false;             ///< held by a bitmap
  };

  /// Maps a canvas of the logical size at the pixel density onto the viewport.
  using ViewPortSetUp = void (*)(OpenGL& renderer, const Size<int>& size, int density);
  /// Releases what a drawing path made.
  using PathRelease = void (*)(OpenGL& renderer);

  struct Private;
  struct ShaderMatrix;
  struct LegacyMatrix;
  /// The window canvas every platform's canvas derives from (Canvas.h).
  class Canvas;
  /// Primitive lists (Primitives.h): the part every variant shares, and the
  /// variants by vertex type, drawing path and capability list.
  class PrimitivesBase;
  template <class Vertex, bool Shader, bool Options>
  class Primitives;
  /// Offscreen bitmaps (Bitmap.h): the part every variant shares, and the
  /// variants by drawing path, framebuffer objects and mipmaps.
  class AbstractBitmap;
  template <bool Shader, bool Framebuffer, bool Mipmap>
  class Bitmap;
  /// Regions of a bitmap as a graphic (Texture.h), by drawing path.
  template <bool Shader>
  class Texture;

  /// The GL mode of each primitive kind: lines, line strip, triangles,
  /// triangle strip, then points for kinds 4 to 7. A kind beyond the table
  /// makes the null graphic.
  static constexpr unsigned int kPrimitiveTypes[8] = {GL::kLines,  GL::kLineStrip, GL::kTriangles, GL::kTriangleStrip,
                                                      GL::kPoints, GL::kPoints,    GL::kPoints,    GL::kPoints};

  /// The colour a drawable is drawn in: colour with its alpha multiplied by
  /// the transform's opacity. GL reads a Colour as its four floats.
  static Colour GetDrawColour(const Transform& transform, const Colour& colour) noexcept {
    return {colour.red, colour.green, colour.blue, colour.alpha * transform.opacity};
  }

  /// The fixed-function model-view matrix (column-major) that every renderer
  /// of the process shares: the identity, with the scale and offset elements
  /// rewritten by each fixed-function draw.
  static inline float st_matrixcache[16] = {};
  /// Where a primitive list's capabilities are put together before the list
  /// copies them, for the whole process; GUI thread only.
  static inline unsigned int st_options_buffer[2] = {};

  /// Makes Renderer::Create build this platform's OpenGL renderer. The
  /// programs call it at start-up, so that a static link keeps the platform
  /// renderer; tests that need a GL renderer call it too.
  static void Register() noexcept;

  /// Flags 0, no drawing path, the pools on their placeholder routines, no
  /// canvas current; st_matrixcache becomes the identity.
  OpenGL();
  /// Frees the renderer's own memory; Deinit must have run.
  ~OpenGL() override;

  /// Sets OpenGL up once: fixed state, the size limit (framebuffer objects
  /// only with textures and renderbuffers of 4096 pixels or more), the pools
  /// on the GL's functions, the drawing path (the shader path when asked for
  /// and buildable, else the fixed-function path). Bit 0 of flags asks for
  /// shaders, bit 1 for framebuffer objects.
  void Init(unsigned char requested);
  /// Deletes the GL objects of the pools and the drawing path.
  void Deinit();
  /// The drawing state every context of the renderer needs, which contexts do
  /// not share: no depth test, scissoring on, alpha blending, the dotted
  /// lines' stipple and textures modulating the colour.
  static void SetDrawingState();

  /// The GL version with one decimal (4.5 for "4.5 (Compatibility Profile)
  /// Mesa 22.3.6"); 0 for a version text without a space.
  static float GetVersion();
  /// Whether the GL's extension list holds the name, letter case ignored,
  /// also inside a longer name. Logs the whole list on every call.
  static bool CheckExtension(const ArrayViewOfType<const char>& name);

  /// The key of "OpenGL".
  Key32 GetType() const override;
  /// Marks the renderer in use; a platform first makes its context current.
  void BeginAccess() override { inAccess = true; }
  /// Ends the use: no canvas is current.
  void EndAccess() override;
  /// Fills the current canvas inside its clip, which a window canvas counts
  /// as drawn; no error check.
  void Clear(const Colour& colour) override;
  /// No error check.
  void EnableBlend(bool enable) override;
  void SetBlending(Blending blending) override;
  System::Canvas* GetCurrent() override;

  /// A primitive list of the kind that copies the vertices into a GL buffer
  /// and draws on the path in force now. Option bit 0 multisamples even where
  /// bitmaps use framebuffer objects, bit 1 dots the lines; the other bits
  /// are ignored. Needs the renderer's context current.
  Graphic& CreatePrimitives(Primitive kind, const ArrayViewOfType<const Point<float>>& points, unsigned char options,
                            float lineWidth) override;
  Graphic& CreatePrimitives(Primitive kind, const ArrayViewOfType<const ColouredPoint>& points, unsigned char options,
                            float lineWidth) override;

  /// A new offscreen bitmap (count 0) of the variant the renderer's flags
  /// and mipmap choose, 1 × 1 at density 1 and without storage until its
  /// SetSize; RGBA with alpha, else RGB. Needs the renderer's context current.
  System::Canvas& CreateBitmap(bool alpha, bool mipmap) override;

  /// How far past its geometry a drawable may colour pixels, in drawing
  /// units: edges rounded to pixels, multisampling and smoothing.
  static constexpr float kCoveragePad = 1;
  /// Grows the drawn area of the window canvas current, if any, by extent
  /// placed by transform and pad more on every side: a graphic's Render
  /// tells where it draws. No GL call.
  void AddDrawn(const Area& extent, const Transform& transform, float pad) const noexcept {
    if (drawnArea && !extent.IsEmpty()) drawnArea->Add(Place(extent, transform, pad));
  }
  /// extent placed by transform (a negative scale turns it over) and grown by pad.
  static Area Place(const Area& extent, const Transform& transform, float pad) noexcept;

  /// Limits later drawing on the current canvas to where the graphic, drawn
  /// with the transform, covers (invert false) or does not (invert true), by
  /// writing 1 into the stencil where it rasterises. Masks do not nest: a
  /// second SetMask adds its graphic and its invert replaces the first's.
  void SetMask(const Graphic& mask, const Transform& transform, bool invert) override;
  /// Ends the mask and zeroes the stencil inside the current clip only; no
  /// error check.
  void ClearMask() override;

  // The state the renderer's canvases, bitmaps, textures and primitive lists share. Destruction runs
  // from the last member up: the scratch arrays first, then the texture pool, the render-buffer pool and
  // the buffer pool.

  unsigned char flags = 0;
  /// Between BeginAccess and EndAccess.
  bool inAccess = false;
  /// GL_MAX_TEXTURE_SIZE as Init found it: bitmaps ask for no larger texture.
  int maxTextureSize = 0;
  /// InitViewPort<false> of the installed path (bitmaps: y up from the first row).
  ViewPortSetUp viewportBottomLeft = nullptr;
  /// InitViewPort<true> of the installed path (window canvases: y down from the top).
  ViewPortSetUp viewportTopLeft = nullptr;
  /// Deinit of the installed path; Private::DeinitNull until one is installed.
  PathRelease pathRelease;
  /// The shader path's program without texture and the one with.
  ProgramRecord untexturedProgram;
  ProgramRecord texturedProgram;
  /// The record of the program last put in use.
  ProgramRecord* currentProgram = &untexturedProgram;
  /// Free buffer names, of textures' and primitive lists' vertex buffers.
  Objects bufferNames;
  /// The destination framebuffer of bitmaps' copies into their textures; 0 without framebuffer objects.
  unsigned int ownFramebuffer = 0;
  Array<RenderBuffer> renderBuffers;
  /// Free texture names, of bitmaps.
  Objects textureNames;
  /// Not a counted reference.
  System::Canvas* currentCanvas = nullptr;
  /// The drawn area of the current canvas while that is a window's; null
  /// while a bitmap or nothing is current.
  Area* drawnArea = nullptr;
  /// Reused by every texture to build its vertices.
  Array<Point<float>> textureScratch;
  /// Transparent white pixels, the first image of a padded texture.
  Array<unsigned int> blankPixels;
  /// The 1 × 1 white texture that fixed-function drawables with per-vertex
  /// colours tint through (LegacyMatrix); 0 until the first one is made.
  /// Its name goes back to the texture pool at Deinit.
  unsigned int whiteTexture = 0;

 private:
  void SetFixedState();
  void LimitFramebuffers();
  void InstallPath();
};

/// Stand-ins for GL functions the GL may lack.
struct OpenGL::Private {
  /// The path release before a path is installed: nothing.
  static void DeinitNull(OpenGL& renderer) noexcept;
  /// glBindFramebuffer without framebuffer objects: nothing, so the binds of
  /// bitmaps and window canvases have no effect.
  static void glBindFramebuffer_NULL(unsigned int target, unsigned int framebuffer) noexcept;
  /// glGenerateMipmap on a GL without it: automatic mipmap generation, which
  /// rebuilds the mipmaps of the texture bound to target whenever its base
  /// level changes.
  static void GenerateMipmap(unsigned int target);
  /// The 16 builders of primitive lists of one vertex type (CreatePrimitivesBinder.h).
  template <class Vertex>
  struct CreatePrimitivesBinder;
  /// The factory of one bitmap variant and the table of all eight (CreateBitmapBinder.h).
  template <bool Shader, bool Framebuffer, bool Mipmap>
  static Canvas* CreateBitmap(OpenGL& renderer, bool alpha);
  struct CreateBitmapBinder;
  /// The GL format that pixel uploads read, by BitmapInfo format code.
  static constexpr unsigned int kImageFormats[6] = {GL::kRGB,  GL::kBGR,   GL::kRGBA,
                                                    GL::kBGRA, GL::kAlpha, GL::kLuminanceAlpha};
};

}  // namespace Vantor::System::Common
