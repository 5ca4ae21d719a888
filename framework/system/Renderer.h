#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Compare.h"
#include "framework/core/Key.h"
#include "framework/core/Object.h"
#include "framework/core/Sequence.h"
#include "framework/core/Tuple.h"
#include "framework/system/BitmapInfo.h"
#include "framework/system/Canvas.h"
#include "framework/system/Geometry.h"
#include "framework/system/Graphic.h"

namespace Vantor::System {

/// What a primitive list draws from its points.
enum Primitive : unsigned int {
  kPrimitiveLines = 0,
  kPrimitiveLineStrip = 1,
  kPrimitiveTriangles = 2,
  kPrimitiveTriangleStrip = 3,
  /// Each point on its own (the grid layer's dots).
  kPrimitivePoints = 4
};

/// How what is drawn is weighed against what is there.
enum class Blending : unsigned char {
  /// Colours as styles and images give them: the alpha weighs the colour. The
  /// alpha written to a bitmap is the coverage so far, so a bitmap drawn into
  /// holds its picture weighed by its alpha.
  kStraight,
  /// Colours already weighed by their alpha: the picture of a bitmap drawn into.
  kPremultiplied
};

/// A vertex with its own colour: x, y, red, green, blue, alpha.
using ColouredPoint = Tuple<Point<float>, Colour>;

/// The drawing back-end one process shares among its windows. It makes window
/// canvases, offscreen bitmaps and primitive lists, clears, blends and masks.
///
/// Everything that draws or creates expects graphics access: bracket such work
/// with BeginAccess and EndAccess (never nested). The creators never answer
/// null; they return a new object whose count is still 0, which the caller
/// keeps by taking a reference. Renderers keep Object's class record.
class Renderer : public Object {
 public:
  /// Option keys to values, each read as a bool (non-zero is on).
  using Configuration = Sequence<Key32, unsigned int, StandardCompare, false>;

  /// The key of the graphics interface's name ("OpenGL"); 0 for none.
  virtual Key32 GetType() const = 0;
  /// The options the renderer runs with.
  virtual Configuration GetConfiguration() const = 0;
  /// False when the renderer did not start.
  virtual bool Status() const = 0;
  virtual void BeginAccess() = 0;
  /// Also forgets the current canvas.
  virtual void EndAccess() = 0;
  /// A canvas drawing into a platform view (Window::GetSystemWindow).
  virtual Canvas& CreateCanvas(void* view) = 0;
  /// An offscreen bitmap, with an alpha channel or without, mipmapped or not.
  virtual Canvas& CreateBitmap(bool alpha, bool mipmap) = 0;
  /// A list of one colour that copies the points. Option bit 0 asks for
  /// multisampling, bit 1 for dotted lines.
  virtual Graphic& CreatePrimitives(Primitive kind, const ArrayViewOfType<const Point<float>>& points,
                                    unsigned char options, float lineWidth) = 0;
  /// A list with a colour per vertex.
  virtual Graphic& CreatePrimitives(Primitive kind, const ArrayViewOfType<const ColouredPoint>& points,
                                    unsigned char options, float lineWidth) = 0;
  /// Fills the current canvas inside its clip.
  virtual void Clear(const Colour& colour) = 0;
  virtual void EnableBlend(bool enable) = 0;
  /// The weighing of what is drawn from now on; kStraight until changed.
  /// Renderers that do not blend do nothing.
  virtual void SetBlending(Blending /*blending*/) {}
  /// Clipping belongs to canvases; this does nothing.
  virtual void SetClip(const Rect<int>& /*rectangle*/) {}
  /// Limits later drawing to what mask covers, or with invert to the rest.
  virtual void SetMask(const Graphic& mask, const Transform& transform, bool invert) = 0;
  virtual void ClearMask() = 0;
  /// The canvas drawing goes to, or null.
  virtual Canvas* GetCurrent() = 0;
  /// A bitmap filled from pixels of the described format.
  virtual Canvas& CreateBitmap(const BitmapInfo& info, const unsigned char* pixels, unsigned int byteCount,
                               bool mipmap) = 0;

  /// The renderer for the options, or the null renderer when none can be
  /// made. Also sets g_enableretina and g_truefullscreen from them. Main
  /// thread.
  static Renderer& Create(const Configuration& configuration);

  /// Builds the platform's renderer from the options Create read (retina is
  /// g_enableretina as Create set it); the null renderer when it cannot start.
  using Maker = Renderer& (*)(bool retina, bool shaders, bool antialiasing, bool renderToTexture);
  /// What Create calls once the options allow a renderer. The unit that
  /// implements the renderer fills it at start-up; until then, and after
  /// SetMaker(nullptr), Create gives the null renderer. Main thread.
  static void SetMaker(Maker maker) noexcept;
  static Maker GetMaker() noexcept;
};

// Option keys of a Renderer::Configuration; the keys are fixed numbers.

/// High-density output when the screens have it; on when absent.
inline constexpr Key32 kRetinaOption{0x5973D1u};
/// Create gives the null renderer and does no graphics work; off when absent.
inline constexpr Key32 kNoRendererOption{0x5974A5u};
/// The value of g_truefullscreen; on when absent.
inline constexpr Key32 kTrueFullscreenOption{0x59739Eu};
/// Off-screen bitmaps draw through framebuffer objects where the GL has
/// them; on when absent. GetConfiguration reports whether they do.
inline constexpr Key32 kRenderToTextureOption{0x597571u};
/// Drawing through the two shader programs rather than the fixed-function
/// pipeline; off when absent.
inline constexpr Key32 kShadersOption{0x5974DCu};
/// A multisampled pixel format for the window canvases; on when absent.
inline constexpr Key32 kAntiAliasingOption{0x5972E7u};

/// High-density output is in effect: windows take their pixel density from
/// the screen. Off until a renderer is created, which sets it.
inline bool g_enableretina = false;
/// A full-screen window hides the desktop's panels too. Set by the renderer's
/// creation from its options.
inline bool g_truefullscreen = true;

}  // namespace Vantor::System

namespace Vantor::Detail {
template <>
System::Renderer* NullInstance<System::Renderer>::instance;
}
