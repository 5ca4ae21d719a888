#pragma once

#include "framework/core/Key.h"
#include "framework/core/Object.h"
#include "framework/gui/library/Object.h"

// Objects appear and disappear with a short animation: Enter fades them in,
// grows them along the parent's flow axis or zooms them up; Exit does the
// reverse and then detaches or hides them. An exit may interrupt an entry
// and the other way round: the new one continues from what the object shows.
// While either runs the object carries the state "entering" (order 0), and
// every animated value lives in its modifier under the same key, so its own
// style and other modifiers are untouched. Main thread only.

namespace Vantor::GLX {

inline constexpr Key32 kEntering{0xDB2CC601u};
static_assert(kEntering == Key32("entering"));

/// The mode bits of Enter and SkipEnter, kept for the next Exit.
enum EnterMode : unsigned char {
  kEnterFade = 1,
  /// Grow or shrink along the parent's flow axis.
  kEnterSize = 2,
  /// Zoom the magnification; only without kEnterSize.
  kEnterZoom = 4,
  /// Leave the animated axis unclipped while the size animates.
  kEnterNoClip = 8,
};

/// What an object's entries and exits remember, kept in its property bag
/// under kEntering. The mouse bits and clip flags are those of the moment it
/// was made; the values those the object showed at the last Aquire.
///
///   field          meaning
///   -------------  ------------------------------------------------------
///   mouse          the object's two mouse-enable bits
///   clip           its clip flags, x then y
///   phase          0 none yet, 1 entered or entering, 2 exited or exiting
///   mode           the EnterMode bits; fade and size at first
///   opacity        of the "entering" modifier
///   magnification  of the "entering" modifier
///   size           the object's size
class EnterExitData final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(EnterExitData, Vantor::Object, "GLX::EnterExitData")
 public:
  enum Phase : unsigned int { kNone = 0, kEntered = 1, kExited = 2 };

  /// The object's data with its values read again, made when there is none:
  /// entering, the object starts transparent, at magnification and size 0.
  static EnterExitData& Aquire(GLX::Object& object, bool entering);
  /// The data, or null.
  static EnterExitData* Search(const GLX::Object& object);

  /// Puts back the saved clip flags and asks for a redraw.
  void RestoreClip(GLX::Object& object) const;
  /// Clips the axis a size animation runs on, unless the mode says not to.
  void ClipAnimatedAxis(GLX::Object& object, unsigned char axis) const;

  bool mouse[2]{};
  bool clip[2]{};
  unsigned int phase = kNone;
  unsigned char mode = kEnterFade | kEnterSize;
  float opacity = 0;
  float magnification = 0;
  Size size{};
};

void Enter(GLX::Object& object, unsigned char mode);
/// detach: detach the object at the end; otherwise it is hidden (with fade)
/// or only taken from the mouse.
void Exit(GLX::Object& object, bool detach);
/// Enter and Exit without animation: the end state at once.
void SkipEnter(GLX::Object& object, unsigned char mode);
void SkipExit(GLX::Object& object, bool detach);
bool HasEntered(const GLX::Object& object);
bool HasExited(const GLX::Object& object);

namespace Detail {

/// Keeps the base style under "Hide" and hides the object behind the
/// modifiers "Hide" (bounds 0) and "Hide" + 1 (transparent); a second call
/// keeps the first style.
void Hide(GLX::Object& object);
/// Undoes Hide; nothing for an object not hidden.
void Show(GLX::Object& object);

}  // namespace Detail

}  // namespace Vantor::GLX
